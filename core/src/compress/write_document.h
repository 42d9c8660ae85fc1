// Writing the compressed document object by object, so that a document of
// many pages is never held whole.
//
// Two readings of the same file serve the write: `edited`, which the passes
// ran on and which holds their changed streams (its pages may be gone), and
// `fresh`, which gives every object that is no stream. Each object is taken
// from its reading when written and then let go of in both.
//
// The layout differs from the input's in ways no reader sees: objects are
// renumbered in the order they are reached and only those reachable from
// the trailer's /Root and /Info are written (which is the clean-up of
// unreachable objects); every object that is no stream goes into Flate-
// compressed object streams of at most 100, the cross-reference data is a
// stream; dictionary keys keep their order; the trailer gets an /ID that
// follows from the content. A later copy of a merged image is written as a
// reference to its first copy. Streams are written as the run left them,
// save that a stream read from the file without a filter is Flate-
// compressed when that makes it smaller, and XMP metadata is written
// unpacked when it unpacks within kMaxUnpackedMetadataBytes.
#pragma once

#include <cstdint>
#include <optional>

#include "compress/duplicate_images.h"
#include "compress/qpdf_model.h"
#include "folvane/bridge/types.h"

namespace folvane::compress {

// XMP metadata that unpacks to more than this is written packed, as stored.
inline constexpr std::uint64_t kMaxUnpackedMetadataBytes = std::uint64_t{16} << 20;

struct WriteSources {
  QPDF& edited;
  QPDF& fresh;
  const ReplacementMap& merged_images;  // later copy → first copy
  const ObjectIdSet& compressible;      // streams read from the file
};

// The document at PDF version 1.5 or the document's own when that is
// higher, or nothing as soon as the output reaches `limit` bytes. The
// buffer is reserved at `limit` bytes at once, so it never moves; pages the
// file does not reach cost nothing. Throws what qpdf throws while reading
// an object.
std::optional<bridge::Bytes> write_document(const WriteSources& from, std::size_t limit);

}  // namespace folvane::compress
