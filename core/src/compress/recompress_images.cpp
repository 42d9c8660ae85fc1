#include "compress/recompress_images.h"

#include <qpdf/Buffer.hh>

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "compress/box_downscale.h"
#include "compress/image_target.h"
#include "compress/image_xobject.h"
#include "compress/jpeg_codec.h"
#include "compress/limited_decode.h"

namespace folvane::compress {
namespace {

constexpr std::uint32_t kMaxJpegSide = 65535;

// Everything a candidate must be before its pixels are looked at.
struct Candidate {
  QPDFObjectHandle stream;
  JpegGeometry geometry;  // as the dictionary declares it
  std::shared_ptr<Buffer> stored;
  std::vector<std::string> filters;
};

ObjectIdSet mask_set(const std::vector<QPDFObjectHandle>& images) {
  ObjectIdSet masks;
  for (QPDFObjectHandle image : images) {
    QPDFObjectHandle dict = image.getDict();
    for (const char* key : {"/SMask", "/Mask"}) {
      QPDFObjectHandle ref = dict.getKey(key);
      if (ref.isIndirect()) masks.insert(ref.getObjGen());
    }
  }
  return masks;
}

std::optional<Candidate> candidate(QPDFObjectHandle stream) {
  QPDFObjectHandle dict = stream.getDict();
  const auto width = positive_u32(dict, "/Width");
  const auto height = positive_u32(dict, "/Height");
  if (!width || !height) return std::nullopt;
  QPDFObjectHandle bpc = dict.getKey("/BitsPerComponent");
  if (!bpc.isInteger() || bpc.getIntValue() != 8) return std::nullopt;
  QPDFObjectHandle stencil = dict.getKey("/ImageMask");
  if (stencil.isBool() && stencil.getBoolValue()) return std::nullopt;
  if (dict.hasKey("/Decode") || dict.getKey("/Mask").isArray() || dict.hasKey("/SMaskInData")) return std::nullopt;
  const auto components = image_components(dict);
  if (!components) return std::nullopt;
  std::shared_ptr<Buffer> stored = stream.getRawStreamData();
  if (!stored || stored->getSize() < kMinRecompressedStoredBytes) return std::nullopt;
  return Candidate{stream, {*width, *height, *components}, std::move(stored), stream_filter_names(dict)};
}

// "ColorTransform" 0 tells a PDF reader to take a JPEG's three components
// as they are stored, where a JPEG decoder may convert them from YCbCr: the
// pixels decoded here would then not be the ones the page shows.
bool jpeg_transform_switched_off(QPDFObjectHandle dict) {
  QPDFObjectHandle parms = dict.getKey("/DecodeParms");
  if (parms.isArray() && parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
  if (!parms.isDictionary()) return false;
  QPDFObjectHandle transform = parms.getKey("/ColorTransform");
  return transform.isInteger() && transform.getIntValue() == 0;
}

// The candidate's pixels, or nothing when they cannot be had within the
// cap and the limits.
std::optional<bridge::Bytes> pixels_of(const Candidate& c) {
  const JpegGeometry& g = c.geometry;
  const auto needed = decoded_size(g.width, g.height, static_cast<std::uint64_t>(g.components));
  if (!needed || *needed > kMaxDecodedImageBytes) return std::nullopt;
  if (c.filters.size() == 1 && c.filters[0] == "DCTDecode") {
    if (g.components == 3 && jpeg_transform_switched_off(QPDFObjectHandle(c.stream).getDict())) return std::nullopt;
    return decode_jpeg(c.stored->getBuffer(), c.stored->getSize(), g);
  }
  if (!filters_are_flate_or_lzw(c.filters)) return std::nullopt;
  auto pixels = decode_stream_limited(c.stream, *needed + 1024);
  if (!pixels || pixels->size() < *needed) return std::nullopt;
  pixels->resize(static_cast<std::size_t>(*needed));
  return pixels;
}

bool is_jpeg(const Candidate& c) { return c.filters.size() == 1 && c.filters[0] == "DCTDecode"; }

// A soft mask with "Matte" holds the alpha its image's colours were
// pre-multiplied with, and must have exactly the image's size: such an image
// cannot be shrunk without its colours going wrong.
bool has_matted_soft_mask(Candidate& c) {
  QPDFObjectHandle mask = c.stream.getDict().getKey("/SMask");
  return mask.isStream() && mask.getDict().hasKey("/Matte");
}

// The scaled side: nearest integer (halves away from zero), at least 1.
std::uint32_t scaled(std::uint32_t side, float scale) {
  const std::uint32_t s = saturating_u32(std::round(static_cast<float>(side) * scale));
  return s < 1 ? 1 : s;
}

void replace_with_jpeg(Candidate& c, const bridge::Bytes& jpeg, const JpegGeometry& g) {
  auto data = std::make_shared<Buffer>(jpeg.size());
  std::memcpy(data->getBuffer(), jpeg.data(), jpeg.size());
  c.stream.replaceStreamData(data, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
  QPDFObjectHandle dict = c.stream.getDict();
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(g.width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(g.height));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
}

// Whether the candidate was replaced.
bool recompress_one(Candidate& c, std::uint32_t target, int quality) {
  const JpegGeometry& src = c.geometry;
  const std::uint32_t longest = std::max(src.width, src.height);
  const bool fits = longest <= target;
  if (fits && is_jpeg(c)) return false;
  if (!fits && has_matted_soft_mask(c)) return false;
  std::optional<bridge::Bytes> pixels = pixels_of(c);
  if (!pixels) return false;
  JpegGeometry out = src;
  if (!fits) {
    const float scale = static_cast<float>(target) / static_cast<float>(longest);
    out.width = scaled(src.width, scale);
    out.height = scaled(src.height, scale);
    *pixels = box_downscale(*pixels, src.width, src.height, src.components, out.width, out.height);
  }
  if (out.width > kMaxJpegSide || out.height > kMaxJpegSide) return false;
  const auto jpeg = encode_jpeg(*pixels, out, quality);
  if (!jpeg || std::uint64_t{jpeg->size()} * 10 > std::uint64_t{c.stored->getSize()} * 9) return false;
  replace_with_jpeg(c, *jpeg, out);
  return true;
}

}  // namespace

std::uint32_t recompress_images(QPDF& pdf, const RecompressSettings& settings, ObjectIdSet& compressible,
                                float largest_side) {
  const std::uint32_t target = target_size(largest_side, settings.dpi);
  std::vector<QPDFObjectHandle> images;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (is_image_xobject(object)) images.push_back(object);
  }
  const ObjectIdSet masks = mask_set(images);
  std::uint32_t replaced = 0;
  for (QPDFObjectHandle image : images) {
    if (masks.count(image.getObjGen())) continue;
    try {
      std::optional<Candidate> c = candidate(image);
      if (c && recompress_one(*c, target, settings.quality)) {
        compressible.erase(image.getObjGen());
        ++replaced;
      }
    } catch (const std::exception&) {
      // An image that cannot be read or rewritten stays as it was.
    }
  }
  return replaced;
}

}  // namespace folvane::compress
