// Flate compression of the streams that carry no filter.
#pragma once

#include <cstdint>

#include "compress/qpdf_model.h"
#include "folvane/bridge/types.h"

namespace folvane::compress {

// zlib data at level 9.
bridge::Bytes deflate_best(const std::uint8_t* data, std::size_t size);

// A stream without /Filter (one the compression may change) gets its
// content Flate-compressed, when that saves more than the 19 bytes the new
// dictionary entries may cost. A stream that cannot be read is left as it
// was stored.
void flate_if_unfiltered(QPDFObjectHandle stream);

}  // namespace folvane::compress
