#include "util/heap_keeping.h"

#include <malloc.h>

#include "util/library_allocator.h"

namespace folvane::util {
namespace {

constexpr int kMiB = 1 << 20;

}  // namespace

void keep_freed_heap() noexcept {
  if (!kLibraryAllocates) return;
  // Setting the trim threshold alone would also fix the mapping threshold at
  // its 128 KiB start: both are set.
  mallopt(M_MMAP_THRESHOLD, 4 * kMiB);
  mallopt(M_TRIM_THRESHOLD, 64 * kMiB);
  mallopt(M_TOP_PAD, 16 * kMiB);
}

}  // namespace folvane::util
