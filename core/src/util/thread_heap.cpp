#include "util/thread_heap.h"

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "util/library_allocator.h"

namespace folvane::util {
namespace {

// The C library reserves a thread's heap as one mapping of this size,
// aligned to it (it finds the heap of a block by rounding its address down),
// writable as far as the heap has grown and inaccessible beyond. When a heap
// is full, the arena goes on in another one reserved the same way.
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

// A heap's two mappings as /proc/self/maps lists them: a writable one that
// starts at `base`, and the inaccessible rest of the reservation right after
// it.
struct HeapMappings {
  std::uintptr_t base = 0;
  std::uintptr_t writable_end = 0;
  std::uintptr_t reserved_end = 0;
};

// Every pair of mappings that looks like a heap still growing: a writable
// mapping that starts at a multiple of the heap size and an inaccessible one
// right after it, within the reservation. Other mappings (the process's
// main heap, a heap writable whole, anything else) are left out.
std::vector<HeapMappings> growing_heaps() {
  std::vector<HeapMappings> found;
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return found;
  std::optional<HeapMappings> writable;  // the last line, when it may start a heap
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &start, &end, perms) != 3) continue;
    if (writable && start == writable->writable_end && end <= writable->base + kThreadHeapSize &&
        std::strncmp(perms, "---p", 4) == 0) {
      writable->reserved_end = end;
      found.push_back(*writable);
    }
    writable.reset();
    if ((start & (kThreadHeapSize - 1)) == 0 && end < start + kThreadHeapSize && std::strncmp(perms, "rw-p", 4) == 0) {
      writable = HeapMappings{start, end, 0};
    }
  }
  std::fclose(maps);
  return found;
}

// Reads the head at `base` without faulting: false where it is not mapped
// (a mapping of another thread may go at any time).
bool read_head(std::uintptr_t base, HeapHead& head) {
  iovec local{&head, sizeof head};
  iovec remote{reinterpret_cast<void*>(base), sizeof head};
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(sizeof head);
}

// The library makes a heap writable a page at a time as it grows, and a huge
// page needs 2 MiB of writable mapping around it: the reserved rest is made
// writable now (the library's own growth then finds it so), which touches
// none of it. The library is told so when the head reads as the mappings say
// (its writable mark where the writable mapping ends): it then grows the
// heap without a call of its own. Then the heap is advised onto huge pages.
void open_heap(const HeapMappings& heap, HeapHead* head) {
  if (::mprotect(reinterpret_cast<void*>(heap.writable_end), heap.reserved_end - heap.writable_end,
                 PROT_READ | PROT_WRITE) == 0 &&
      head && head->writable == heap.writable_end - heap.base && head->size <= head->writable) {
    head->writable = heap.reserved_end - heap.base;
  }
  ::madvise(reinterpret_cast<void*>(heap.base), kThreadHeapSize, MADV_HUGEPAGE);
}

// The arena whose first heap advise_thread_heap_huge opened on this thread,
// and the heaps of it opened since.
thread_local void* t_arena = nullptr;
thread_local std::vector<std::uintptr_t> t_opened;

}  // namespace

void advise_thread_heap_huge() noexcept {
  if (!kLibraryAllocates) return;
  void* probe = std::malloc(64);
  if (!probe) return;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(probe) & ~(kThreadHeapSize - 1);
  std::free(probe);
  try {
    std::vector<HeapMappings> growing = growing_heaps();
    const auto heap =
        std::find_if(growing.begin(), growing.end(), [base](const HeapMappings& h) { return h.base == base; });
    // Neither growing nor of the library's layout (the main heap, say): left
    // alone. A heap writable whole was opened before, by a thread that had
    // the arena earlier.
    HeapHead head{};
    if (!read_head(base, head)) return;
    const bool first = first_heap_of_arena(head, base);
    if (heap != growing.end()) open_heap(*heap, first ? reinterpret_cast<HeapHead*>(base) : nullptr);
    if (first) {
      t_opened.push_back(base);
      t_arena = head.arena;
    }
  } catch (const std::bad_alloc&) {
    // Without memory for the list the heaps stay as the library made them.
  }
}

void open_later_thread_heaps() noexcept {
  if (!kLibraryAllocates || !t_arena) return;
  try {
    for (const HeapMappings& heap : growing_heaps()) {
      if (std::find(t_opened.begin(), t_opened.end(), heap.base) != t_opened.end()) continue;
      HeapHead head{};
      if (!read_head(heap.base, head) || head.arena != t_arena || head.previous == nullptr) continue;
      // A heap of this thread's arena: only this thread changes it now.
      t_opened.push_back(heap.base);
      open_heap(heap, reinterpret_cast<HeapHead*>(heap.base));
    }
  } catch (const std::bad_alloc&) {
    // Without memory for the list the heaps stay as the library made them.
  }
}

}  // namespace folvane::util
