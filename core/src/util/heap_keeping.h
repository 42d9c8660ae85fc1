// How much freed memory the C library keeps for the next allocations
// instead of handing it back to the system at once. By default it gives
// back the top of a heap as soon as 128 KiB of it is free, and serves every
// block from 128 KiB up (raised as such blocks are freed) from a mapping of
// its own. A command of the engine allocates and frees some tens of
// megabytes at a time (a file's bytes, qpdf's objects, parsed contents,
// rewritten streams), so each command faulted in fresh memory again that
// the one before had just returned: on the machines we run on a tenth to a
// fifth of a redaction went to those faults. The memory the process holds
// at its peak does not grow: what is kept is what was in use already. The
// explicit returns after large jobs (return_freed_memory) still give it
// all back.
#pragma once

namespace folvane::util {

// Sets the C library's limits once for the process: blocks up to 4 MiB
// come from the heaps (larger ones, such as a file's bytes, still have
// mappings of their own, given back when freed), and a heap keeps up to
// 64 MiB free at its top, with 16 MiB of room made writable beyond what a
// growth needs. Never fails; under a sanitizer, whose allocator is not the
// library's, nothing changes.
void keep_freed_heap() noexcept;

}  // namespace folvane::util
