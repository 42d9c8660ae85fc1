// Whole-document work (a qpdf reading of every page, a rewrite) allocates
// and frees hundreds of megabytes in small blocks. The C library keeps what
// was freed for the thread that freed it: the engine thread and the pool's
// workers each hold their own, so one step's freed memory is not reused by
// the next step on another thread and the process grows by the sum of its
// steps. Handing the freed pages back to the system after such a step keeps
// it at the largest step.
#pragma once

namespace folvane::util {

// Returns the pages no allocation uses any more, of every thread's heap, to
// the system. Costs a walk over the free lists: call it after a step that
// freed a whole document's worth, not after small work.
void return_freed_memory() noexcept;

}  // namespace folvane::util
