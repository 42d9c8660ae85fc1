#include "bridge/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace folvane::bridge {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// What the C library keeps in front of a block it maps on its own (its
// chunk header) and adds when it rounds the mapping to pages.
constexpr std::size_t kMappedOverhead = 32;

}  // namespace

std::size_t large_block_request(std::size_t size) noexcept {
  if (size < kLargeBlock || size > SIZE_MAX - kHugePage - kMappedOverhead) return size;
  return (size + kMappedOverhead + kHugePage - 1) / kHugePage * kHugePage - kMappedOverhead;
}

void advise_large_block(void* block, std::size_t size) noexcept {
  if (block == nullptr || size < kLargeBlock) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  // The whole pages the block touches: such a block is a mapping of its own,
  // which then stays one mapping (the kernel splits a mapping advised in
  // part, and cannot move or grow a split one in one piece).
  const std::uintptr_t first = start / page * page;
  const std::uintptr_t end = (start + size + page - 1) / page * page;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace folvane::bridge
