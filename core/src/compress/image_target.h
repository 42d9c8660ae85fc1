// The longest side, in pixels, an image may keep: the document's largest
// page side at the level's resolution.
#pragma once

#include <cstdint>
#include <optional>

#include "compress/qpdf_model.h"

namespace folvane::compress {

// Largest side (points) over the media boxes of all pages, each found on the
// page or, through /Parent, on up to 31 ancestors; 0 when no page has one.
float largest_page_side(QPDF& pdf);

// A media box's longer side, from exactly four numbers; nothing otherwise.
std::optional<float> longest_side(QPDFObjectHandle box);

// ceil(inches × dpi), at least 64, where inches is `largest_side` / 72 or,
// without a usable page, the long side of A4 (842 / 72).
std::uint32_t target_size(float largest_side, float dpi);

// A 32-bit float converted to u32 as the target rules want it: negative
// values and NaN give 0, values above the range give its maximum.
std::uint32_t saturating_u32(float value);

}  // namespace folvane::compress
