// What the image passes ask of an image stream's dictionary.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compress/qpdf_model.h"

namespace folvane::compress {

// A stream whose dictionary has /Subtype /Image (/Type is not looked at).
bool is_image_xobject(QPDFObjectHandle object);

// 1 or 3 for greyscale and RGB colour spaces (device, calibrated or ICC
// based with /N 1 or 3); nothing for every other colour space.
std::optional<int> image_components(QPDFObjectHandle dict);

// The /Filter entry as names without their slash ("FlateDecode"); empty when
// there is none or it is not a name or an array of names.
std::vector<std::string> stream_filter_names(QPDFObjectHandle dict);

// Every name is FlateDecode or LZWDecode (an empty list passes).
bool filters_are_flate_or_lzw(const std::vector<std::string>& filters);

// An integer entry of at least 1 that fits in 32 bits.
std::optional<std::uint32_t> positive_u32(QPDFObjectHandle dict, const char* key);

}  // namespace folvane::compress
