// Writing the compressed document with qpdf's writer.
//
// qpdf's layout differs from a hand-made writer in ways no reader sees:
// objects are renumbered and only those reachable from the trailer are
// written (which is the clean-up of unreachable objects); qpdf sorts objects
// into object streams of at most 100 itself and Flate-compresses the object
// streams and the cross-reference stream; dictionary keys come out sorted;
// the trailer gets an /ID. Streams are written exactly as the run left them:
// nothing is decoded and nothing else is compressed, save that qpdf writes
// XMP metadata unpacked when it unpacks within kMaxUnpackedMetadataBytes.
#pragma once

#include <cstdint>
#include <optional>

#include "compress/qpdf_model.h"
#include "folvane/bridge/types.h"

namespace folvane::compress {

// XMP metadata that unpacks to more than this is written packed, as stored.
inline constexpr std::uint64_t kMaxUnpackedMetadataBytes = std::uint64_t{16} << 20;

// The document with object streams and a cross-reference stream, at PDF
// version 1.5 or the document's own when that is higher, or nothing as soon
// as the output reaches `limit` bytes. The buffer is reserved at `limit`
// bytes at once, so it never moves; pages the file does not reach cost
// nothing. Throws what qpdf's writer throws.
std::optional<bridge::Bytes> write_document(QPDF& pdf, std::size_t limit);

}  // namespace folvane::compress
