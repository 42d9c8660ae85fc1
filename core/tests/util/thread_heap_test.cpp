// A thread whose heap was advised onto huge pages (and whose heap the C
// library was told is writable to its end) takes, fills, frees and gives
// back tens of megabytes in small blocks as any other thread does; so does
// one whose arena went on into a later heap, which is opened whole.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "util/freed_memory.h"
#include "util/library_allocator.h"
#include "util/thread_heap.h"

namespace {

// Fills `count` blocks of `size` bytes, each with its own byte, then checks
// every one; false when a block was not given or does not hold its byte.
bool fill_and_check(std::size_t count, std::size_t size) {
  std::vector<unsigned char*> blocks;
  blocks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    if (!block) return false;
    std::memset(block, static_cast<int>(i & 0xFF), size);
    blocks.push_back(block);
  }
  bool held = true;
  for (std::size_t i = 0; i < count; ++i) {
    held = held && blocks[i][0] == (i & 0xFF) && blocks[i][size - 1] == (i & 0xFF);
    std::free(blocks[i]);
  }
  return held;
}

TEST(ThreadHeap, AnAdvisedHeapGrowsPastWhatWasWritableAndShrinksAgain) {
  bool held = false;
  std::thread([&] {
    folvane::util::advise_thread_heap_huge();
    // 48 MB in blocks of 1,000 bytes: far beyond what the library had made
    // writable when the thread started, and within one heap's reservation.
    held = fill_and_check(48'000, 1000);
    folvane::util::return_freed_memory();
    held = held && fill_and_check(48'000, 1000);
  }).join();
  EXPECT_TRUE(held);
}

// How the mapping that holds `at` stands: "rw-p whole" when it is writable
// to the end of the 64 MiB reservation it lies in, "rw-p part" when the
// rest of the reservation is not (yet) writable.
std::string mapping_of(const void* at) {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t reservation_end = (address & ~((std::uintptr_t{64} << 20) - 1)) + (std::uintptr_t{64} << 20);
  std::string found = "none";
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  char line[512];
  while (maps && std::fgets(line, sizeof line, maps)) {
    unsigned long start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &start, &end, perms) != 3 || address < start || address >= end) continue;
    found = std::string(perms) + (end == reservation_end ? " whole" : " part");
  }
  if (maps) std::fclose(maps);
  return found;
}

TEST(ThreadHeap, ALaterHeapOfTheArenaIsOpenedWholeAndServesAsAnyOther) {
  std::string later;
  bool held = false;
  std::thread([&] {
    folvane::util::advise_thread_heap_huge();
    // 80 MB kept in blocks of 1,000 bytes: more than one heap holds, so the
    // library goes on in a later one, writable a page at a time.
    std::vector<void*> kept;
    for (int i = 0; i < 80'000; ++i) kept.push_back(std::malloc(1000));
    folvane::util::open_later_thread_heaps();
    void* next = std::malloc(1000);
    later = mapping_of(next);
    held = fill_and_check(30'000, 1000);
    std::free(next);
    for (void* block : kept) std::free(block);
  }).join();
  if (folvane::util::kLibraryAllocates) EXPECT_EQ(later, "rw-p whole");
  EXPECT_TRUE(held);
}

}  // namespace
