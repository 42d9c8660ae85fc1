// Large 8-bit greyscale and RGB images shrunk to the target size and written
// as JPEG, where that saves at least a tenth of their bytes.
#pragma once

#include <cstdint>

#include "compress/qpdf_model.h"

namespace folvane::compress {

struct RecompressSettings {
  float dpi = 150;
  int quality = 75;
};

// Images stored in fewer bytes than this are never decoded.
inline constexpr std::uint64_t kMinRecompressedStoredBytes = 16384;

// Replaces what it can and answers how many image streams it replaced, for
// a document whose largest page side is `largest_side` points.
// Every replaced stream's identifier leaves `compressible`, so the Flate
// step leaves the JPEG alone. Images that serve as /SMask or /Mask of
// another image are never touched.
std::uint32_t recompress_images(QPDF& pdf, const RecompressSettings& settings, ObjectIdSet& compressible,
                                float largest_side);

}  // namespace folvane::compress
