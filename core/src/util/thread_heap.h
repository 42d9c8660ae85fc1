// The engine thread's allocations come from a heap of the C library's own
// for that thread (a 64 MiB reservation it makes writable as it grows). On
// the machines we run on, the first touch of each 4 KiB page of it costs
// more than the work that fills it: a redaction touches some tens of
// megabytes of fresh memory (qpdf's objects, parsed contents) and spent a
// fifth of its time in those faults. Advising that heap onto transparent
// huge pages makes them a few dozen.
#pragma once

namespace folvane::util {

// Advises the calling thread's heap onto transparent huge pages when it is
// a heap of its own (not the process's main heap) and the system offers
// them on advice. Never fails: otherwise nothing changes.
void advise_thread_heap_huge() noexcept;

// The heaps the C library added to that thread's arena since: when a heap
// is full it reserves another, made writable a page at a time as it grows
// (a redaction after a find through thousands of pages made seven thousand
// such calls). Each is made writable whole and advised onto huge pages as
// the first was. On the thread that called advise_thread_heap_huge, between
// its jobs.
void open_later_thread_heaps() noexcept;

}  // namespace folvane::util
