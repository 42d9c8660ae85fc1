/*
 * Reads entries of an image stream's dictionary into plain values, testing an object's type before
 * taking its value, so that a missing or malformed entry gives an empty result instead of a guess.
 */
#include "compress/image_xobject.h"

#include <limits>

namespace folvane::compress {
namespace {

bool name_is(QPDFObjectHandle o, const char* name) { return o.isName() && o.getName() == name; }

std::optional<int> components_of_name(const std::string& n) {
  if (n == "/DeviceGray" || n == "/CalGray" || n == "/G") return 1;
  if (n == "/DeviceRGB" || n == "/CalRGB" || n == "/RGB") return 3;
  return std::nullopt;
}

}  // namespace

bool is_image_xobject(QPDFObjectHandle object) {
  return object.isStream() && name_is(object.getDict().getKey("/Subtype"), "/Image");
}

std::optional<int> image_components(QPDFObjectHandle dict) {
  QPDFObjectHandle cs = dict.getKey("/ColorSpace");
  if (cs.isName()) return components_of_name(cs.getName());
  // In array form only the calibrated and ICC based families are recognised: [/DeviceRGB] gives
  // nothing, although the bare name gives 3.
  if (!cs.isArray() || cs.getArrayNItems() < 1) return std::nullopt;
  QPDFObjectHandle family = cs.getArrayItem(0);
  if (name_is(family, "/CalGray")) return 1;
  if (name_is(family, "/CalRGB")) return 3;
  if (name_is(family, "/ICCBased") && cs.getArrayNItems() >= 2) {
    QPDFObjectHandle profile = cs.getArrayItem(1);
    if (!profile.isStream()) return std::nullopt;
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    // The component count comes from the profile stream's own /N; a CMYK profile, with /N 4, gives
    // nothing.
    if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3)) return static_cast<int>(n.getIntValue());
  }
  return std::nullopt;
}

std::vector<std::string> stream_filter_names(QPDFObjectHandle dict) {
  QPDFObjectHandle filter = dict.getKey("/Filter");
  std::vector<std::string> names;
  if (filter.isName()) {
    names.push_back(filter.getName().substr(1));
  } else if (filter.isArray()) {
    for (QPDFObjectHandle item : filter.aitems()) {
      // One item that is not a name discards the whole list, since a partial filter chain would
      // misdescribe the data. The caller then sees the same empty list as for a stream without
      // /Filter.
      if (!item.isName()) return {};
      names.push_back(item.getName().substr(1));
    }
  }
  return names;
}

bool filters_are_flate_or_lzw(const std::vector<std::string>& filters) {
  for (const std::string& f : filters) {
    if (f != "FlateDecode" && f != "LZWDecode") return false;
  }
  return true;
}

std::optional<std::uint32_t> positive_u32(QPDFObjectHandle dict, const char* key) {
  QPDFObjectHandle v = dict.getKey(key);
  if (!v.isInteger()) return std::nullopt;
  const long long n = v.getIntValue();
  // The range is tested on the 64-bit value, before narrowing: 4294967296 would otherwise become
  // 0.
  if (n < 1 || n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

}  // namespace folvane::compress
