// Whole documents pass through the core as single blocks of often 100 MB and
// more: the argument vector a document arrives in (which a signature keeps
// as the signed file), a saved copy. The first touch of such a block is what
// a large call costs most: the kernel faults in and zeroes every page. A
// large block is therefore advised onto transparent huge pages (madvise
// MADV_HUGEPAGE: about fifty faults for 100 MB instead of 25,600), for this
// block only and whatever the rest of the process does, and sized so that
// its mapping is whole huge pages.
#pragma once

#include <cstddef>

namespace folvane::bridge {

// Blocks from this size on are advised. The C library maps them on their own
// (its mmap threshold never exceeds 32 MiB), so the advice covers no other
// allocation.
inline constexpr std::size_t kLargeBlock = std::size_t{32} << 20;

// The size to ask the C library for, for a block of at least `size` octets:
// from kLargeBlock on, rounded up so that the block's mapping spans whole
// huge pages (2 MiB). The kernel places such a mapping at a huge page
// boundary, so huge pages can back all of the block and not only the 2 MiB
// stretches that happen to lie inside it. Smaller sizes stay as they are.
std::size_t large_block_request(std::size_t size) noexcept;

// Advises the pages of [block, block + size) onto huge pages when size is at
// least kLargeBlock; nothing otherwise. Never fails: without
// transparent huge pages the block stays as it is.
void advise_large_block(void* block, std::size_t size) noexcept;

}  // namespace folvane::bridge
