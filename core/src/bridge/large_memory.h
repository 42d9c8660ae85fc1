// Whole documents pass through the core as single blocks of often 100 MB and
// more: the argument vector a document arrives in, the signed file, a saved
// copy. Touched for the first time, such a block costs one page fault per
// 4 KiB page, which on a virtual machine is most of the time a large
// signature takes. A large block is therefore advised onto transparent huge
// pages (madvise MADV_HUGEPAGE: about fifty faults for 100 MB), for this
// block only and whatever the rest of the process does.
#pragma once

#include <cstddef>

namespace folvane::bridge {

// Blocks from this size on are advised. The C library maps them on their own
// (its mmap threshold never exceeds 32 MiB), so the advice covers no other
// allocation.
inline constexpr std::size_t kLargeBlock = std::size_t{32} << 20;

// Advises the whole pages inside [block, block + size) onto huge pages when
// size is at least kLargeBlock; nothing otherwise. Never fails: without
// transparent huge pages the block stays as it is.
void advise_large_block(void* block, std::size_t size) noexcept;

}  // namespace folvane::bridge
