// A thread whose heap was advised onto huge pages (and whose heap the C
// library was told is writable to its end) takes, fills, frees and gives
// back tens of megabytes in small blocks as any other thread does.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "util/freed_memory.h"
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

}  // namespace
