// Soft masks that hide nothing: an 8-bit mask whose every sample is 255.
#pragma once

#include <vector>

#include "compress/qpdf_model.h"

namespace folvane::compress {

struct SoftMaskPair {
  QPDFObjectHandle image;
  QPDFObjectHandle mask;  // the /SMask reference as stored
};

// One pair for every image stream whose /SMask is a reference, in ascending
// order of the image's identifier.
std::vector<SoftMaskPair> soft_mask_pairs(QPDF& pdf);

// Removes /SMask from every image whose soft mask is fully opaque. The mask
// object stays; the writer leaves it out once nothing refers to it.
void drop_opaque_soft_masks(QPDF& pdf);

}  // namespace folvane::compress
