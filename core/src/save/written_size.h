// The trailer's /Size of a file PDFium wrote whole. PDFium takes it from
// the file it read; objects it leaves out (the cross-reference and object
// streams of a file with both kinds of cross-reference) then leave it
// higher than one more than the highest object number written, which
// readers warn about.
#pragma once

#include <optional>

#include "folvane/bridge/types.h"

namespace folvane::save {

// The file with its last trailer's /Size set to one more than the highest
// object number its classic cross-reference table lists (free entries
// included); nothing when the size is right already, or the last section
// is no classic table that can be read.
std::optional<bridge::Bytes> with_size_after_highest_object(const bridge::Bytes& file);

}  // namespace folvane::save
