// Whether the updates appended after a revision of a file say one thing to
// every reader. Readers disagree where the cross-reference data gives an
// object two definitions: one reader keeps the first, another the last, or
// keeps two generations of one number apart where another takes the newest.
// Such an update is read here from its own bytes, not through a reader's
// choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class QPDF;

namespace folvane::lock {

// False when an update after `file[0, revision_end)` (a cross-reference
// section the file's chain reaches at or after revision_end) lists an
// object number twice, in one table, one cross-reference stream or one
// object stream's header; defines an object number under a generation the
// revision or another update defines it under too; points at an object
// whose header names another number or generation; places an object at an
// index of an object stream that holds another; or cannot be read. `before`
// and `after` are the revision and the whole file as qpdf read them.
bool updates_read_one_way(std::span<const std::uint8_t> file, std::size_t revision_end, QPDF& before, QPDF& after);

}  // namespace folvane::lock
