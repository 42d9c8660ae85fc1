// Shrinking an image with a box filter: every target pixel is the rounded
// mean of the source pixels its span covers.
#pragma once

#include <cstdint>

#include "folvane/bridge/types.h"

namespace folvane::compress {

// `pixels` holds src_h rows of src_w × components bytes; the answer holds
// dst_h rows of dst_w × components bytes. All sizes at least 1, dst_w ≤ src_w
// and dst_h ≤ src_h.
bridge::Bytes box_downscale(const bridge::Bytes& pixels, std::uint32_t src_w, std::uint32_t src_h, int components,
                            std::uint32_t dst_w, std::uint32_t dst_h);

}  // namespace folvane::compress
