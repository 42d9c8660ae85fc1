// The pixel size of a page render. Widths are quantised to multiples of 128
// between 128 and 4096 pixels; the height follows the page's aspect. Page
// sizes of zero, infinite or NaN points, and widths that are not finite
// numbers, give a usable size instead of a division by zero or an endless
// height.
#pragma once

#include <QSizeF>

namespace folvane::app {

inline constexpr int kRenderWidthStep = 128;
inline constexpr int kMinRenderWidth = 128;
inline constexpr int kMaxRenderWidth = 4096;
// The tallest render; with the widest one, 256 MiB of pixels.
inline constexpr int kMaxRenderHeight = 16384;

// ceil(width / 128) x 128, clamped to [128, 4096]; NaN gives 128.
int roundRenderWidth(double width);

// ceil(width x page height / page width), at least 1 and at most
// kMaxRenderHeight. A page size that is not a positive finite number in
// both directions renders square.
int renderHeight(int width, const QSizeF& pageSize);

}  // namespace folvane::app
