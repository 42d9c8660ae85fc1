#include "util/thread_heap.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/library_allocator.h"

namespace folvane::util {
namespace {

// The C library reserves a thread's heap as one mapping of this size,
// aligned to it (it finds the heap of a block by rounding its address down),
// writable as far as the heap has grown and inaccessible beyond.
constexpr std::uintptr_t kThreadHeapSize = std::uintptr_t{64} << 20;

// The head the C library keeps at the start of a thread's heap: its arena,
// the heap before it, the size in use and how far it has made the heap
// writable. It makes the heap writable further, by a system call, whenever
// the size in use passes that mark, a page at a time as small blocks are
// taken: tens of thousands of calls for a redaction of a large file.
struct HeapHead {
  void* arena;
  void* previous;
  std::size_t size;
  std::size_t writable;
};

// Whether `head` is the first heap of its arena as the C library lays one
// out: no heap before it, and its arena kept right after the head.
bool first_heap_of_arena(const HeapHead& head, std::uintptr_t base) {
  const auto arena = reinterpret_cast<std::uintptr_t>(head.arena);
  return head.previous == nullptr && arena > base && arena - base <= 64;
}

struct HeapMappings {
  std::uintptr_t writable_end = 0;  // the end of the writable part from the heap's start
  std::uintptr_t reserved_end = 0;  // the end of the inaccessible rest (0: none)
};

// The heap's two mappings as /proc/self/maps lists them: a writable one that
// starts at `base`, and the inaccessible rest of the reservation right after
// it. Nothing when `base` is not the start of such a heap (the process's main
// heap, or anything else, is left alone).
bool heap_mappings(std::uintptr_t base, HeapMappings& found) {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  bool heap = false;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &start, &end, perms) != 3) continue;
    if (start == base && end <= base + kThreadHeapSize && std::strncmp(perms, "rw-p", 4) == 0) {
      heap = true;
      found.writable_end = end;
    } else if (heap && start == found.writable_end && end <= base + kThreadHeapSize &&
               std::strncmp(perms, "---p", 4) == 0) {
      found.reserved_end = end;
    }
  }
  std::fclose(maps);
  return heap;
}

}  // namespace

void advise_thread_heap_huge() noexcept {
  if (!kLibraryAllocates) return;
  void* probe = std::malloc(64);
  if (!probe) return;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(probe) & ~(kThreadHeapSize - 1);
  std::free(probe);
  HeapMappings heap;
  if (!heap_mappings(base, heap)) return;
  // The library makes the heap writable a page at a time as it grows, and a
  // huge page needs 2 MiB of writable mapping around it: the reserved rest
  // is made writable now (the library's own growth then finds it so), which
  // touches none of it.
  if (heap.reserved_end != 0 &&
      ::mprotect(reinterpret_cast<void*>(heap.writable_end), heap.reserved_end - heap.writable_end,
                 PROT_READ | PROT_WRITE) == 0) {
    // The library is told so, when its head reads as the mappings say (the
    // first heap of an arena, its writable mark where the writable mapping
    // ends): it then grows the heap without a call of its own.
    auto* head = reinterpret_cast<HeapHead*>(base);
    if (first_heap_of_arena(*head, base) && head->writable == heap.writable_end - base &&
        head->size <= head->writable) {
      head->writable = heap.reserved_end - base;
    }
  }
  ::madvise(reinterpret_cast<void*>(base), kThreadHeapSize, MADV_HUGEPAGE);
}

}  // namespace folvane::util
