// One compression run: parse a private copy of the bytes, refuse protected
// and signed documents, drop opaque soft masks, recompress images (at the
// lossy levels), merge duplicate images, Flate the unfiltered streams and
// write with object streams; the input comes back when that is not smaller.
#pragma once

#include <variant>

#include "engine/engine_error.h"
#include "folvane/bridge/records.h"

namespace folvane::compress {

using CompressOutcome = std::variant<bridge::PdfCompressed, engine::EngineError>;

// Takes the input bytes; every error is EngineError 5 (PDF-fout).
CompressOutcome compress_document(bridge::Bytes input, bridge::PdfCompressLevel level);

}  // namespace folvane::compress
