#pragma once
// Whole documents pass through the program as single buffers of often 100 MB
// and more. The C library backs large allocations with transparent huge pages
// only when its tunable asks for it, and reads that tunable only when a
// process starts; so the program starts itself once more with it set, before
// anything else happens. A fresh 100 MB buffer then costs about fifty page
// faults instead of 25,600, which on a virtual machine is most of the time a
// large signature or save takes.

namespace folvane::runner {

// Returns only when the tunable is already set or the restart is impossible;
// otherwise the process image is replaced (same process id and arguments).
void restartWithLargePages(char** argv);

}  // namespace folvane::runner
