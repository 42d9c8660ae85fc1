// JPEG decoding and encoding with libjpeg-turbo. Every libjpeg error comes
// back here as a failed result: the library's own error handler would end
// the process.
#pragma once

#include <cstdint>
#include <optional>

#include "folvane/bridge/types.h"

namespace folvane::compress {

struct JpegGeometry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;  // 1 (greyscale) or 3 (RGB) as decoded
};

// Decodes `jpeg` into rows of width × components bytes, but only when its
// header agrees with `expected` (width, height, component count, 8-bit
// samples); the header is compared before any pixel is decoded. Nothing
// when the header disagrees, the data is damaged (libjpeg errors and
// warnings alike) or the decoder would need more memory than the image.
std::optional<bridge::Bytes> decode_jpeg(const std::uint8_t* jpeg, std::size_t size, const JpegGeometry& expected);

// Encodes rows of width × components bytes (1: greyscale, 3: RGB) at
// `quality` (1..100). Nothing when libjpeg refuses (for example a side above
// its maximum of 65500).
std::optional<bridge::Bytes> encode_jpeg(const bridge::Bytes& pixels, const JpegGeometry& geometry, int quality);

}  // namespace folvane::compress
