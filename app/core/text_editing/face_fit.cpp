/*
 * Measures each line in the given face, divides the line's room by that width, and keeps the
 * smallest ratio, since a single factor has to serve the whole block.
 */
#include "core/text_editing/face_fit.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace folvane::app::text_layer {

double faceStretch(const QFont& font, double layoutScale, const QList<QString>& lines,
                   const PdfBlockPlacement& placement, const QSizeF& size, double scale) {
  if (placement.lefts.empty() || !(layoutScale > 0) || !(scale > 0) || !(placement.width > 0)) return 1.0;
  const double left = *std::min_element(placement.lefts.begin(), placement.lefts.end()) * size.width();
  const double right = left + placement.width * scale;
  const QFontMetricsF metrics(font);
  double fit = std::numeric_limits<double>::max();
  const qsizetype count = std::min<qsizetype>(lines.size(), static_cast<qsizetype>(placement.lefts.size()));
  for (qsizetype i = 0; i < count; ++i) {
    const double drawn = metrics.horizontalAdvance(lines[i].trimmed()) * layoutScale;
    const double room = right - placement.lefts[static_cast<std::size_t>(i)] * size.width();
    if (drawn > 0 && room > 0) fit = std::min(fit, room / drawn);
  }
  if (fit == std::numeric_limits<double>::max() || !std::isfinite(fit)) return 1.0;
  return std::clamp(fit, 0.5, 2.0);
}

}  // namespace folvane::app::text_layer
