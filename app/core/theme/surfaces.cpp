/*
 * Supplies the light and dark colour sets and blends between them. Surfaces::lerp mixes the five
 * colours one by one through lerpColor, which treats alpha like the other channels, so a
 * translucent shadow changes in strength as well.
 */
#include "core/theme/surfaces.h"

#include <algorithm>

namespace folvane::app {
namespace {

QColor argb(QRgb value) { return QColor::fromRgba(value); }

// The clamp matters for t outside 0 to 1: from 200 to 250 at 1.5 gives 275, returned as 255.
int lerpChannel(int a, int b, double t) { return std::clamp(static_cast<int>(a + (b - a) * t), 0, 255); }

}  // namespace

Surfaces Surfaces::light() {
  return {argb(0xFFEFEEEA), argb(0xFFFBFAF8), argb(0xFFE3E1DC), argb(0xFF6B6F78), argb(0x1F1B1D22)};
}

Surfaces Surfaces::dark() {
  return {argb(0xFF0E1014), argb(0xFF16191F), argb(0xFF262A33), argb(0xFF8B93A3), argb(0x66000000)};
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
  return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

Surfaces Surfaces::lerp(const std::optional<Surfaces>& other, double t) const {
  if (!other) return *this;
  return {lerpColor(background, other->background, t), lerpColor(panel, other->panel, t),
          lerpColor(border, other->border, t), lerpColor(muted, other->muted, t), lerpColor(shadow, other->shadow, t)};
}

}  // namespace folvane::app
