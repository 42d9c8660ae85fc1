/*
 * Decodes each referenced soft mask under a limit and unlinks it from its image if every sample is
 * 255; in doubt it stays.
 */
#include "compress/soft_masks.h"

#include <algorithm>
#include <exception>

#include "compress/image_xobject.h"
#include "compress/limited_decode.h"

namespace folvane::compress {
namespace {

bool is_opaque(QPDFObjectHandle mask) {
  if (!mask.isStream()) return false;
  QPDFObjectHandle dict = mask.getDict();
  const auto width = positive_u32(dict, "/Width");
  const auto height = positive_u32(dict, "/Height");
  if (!width || !height) return false;
  QPDFObjectHandle bpc = dict.getKey("/BitsPerComponent");
  // /Decode could remap 255 to something other than opaque, and /Matte ties the image's colours to
  // the mask.
  if (!bpc.isInteger() || bpc.getIntValue() != 8 || dict.hasKey("/Decode") || dict.hasKey("/Matte")) return false;
  const std::uint64_t n = std::uint64_t{*width} * *height;
  if (n > kMaxDecodedImageBytes) return false;
  // Up to 16 trailing bytes are tolerated: a 10 × 10 mask may decode to 116 bytes, of which the
  // first 100 count.
  const auto samples = decode_stream_limited(mask, n + 16);
  if (!samples || samples->size() < n) return false;
  return std::all_of(samples->begin(), samples->begin() + static_cast<std::ptrdiff_t>(n),
                     [](std::uint8_t s) { return s == 255; });
}

}  // namespace

std::vector<SoftMaskPair> soft_mask_pairs(QPDF& pdf) {
  std::vector<SoftMaskPair> pairs;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (!is_image_xobject(object)) continue;
    QPDFObjectHandle mask = object.getDict().getKey("/SMask");
    if (mask.isIndirect()) pairs.push_back({object, mask});
  }
  return pairs;
}

void drop_opaque_soft_masks(QPDF& pdf) {
  // The pair is a copy, but its handles share the document's objects, so the key goes there.
  for (SoftMaskPair pair : soft_mask_pairs(pdf)) {
    try {
      if (is_opaque(pair.mask)) pair.image.getDict().removeKey("/SMask");
    } catch (const std::exception&) {
      // A mask that cannot be read stays as it is.
    }
  }
}

}  // namespace folvane::compress
