#include "bridge/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace folvane::bridge {

void advise_large_block(void* block, std::size_t size) noexcept {
  if (block == nullptr || size < kLargeBlock) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace folvane::bridge
