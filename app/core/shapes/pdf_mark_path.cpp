#include "core/shapes/pdf_mark_path.h"

namespace folvane::app {

QPainterPath pdfMarkLetter() {
  QPainterPath path;
  path.moveTo(80, 260);
  path.lineTo(142, 260);
  path.lineTo(142, 215);
  path.lineTo(195, 215);
  // From the bowl's bottom over its right-most point to its top.
  path.arcTo(QRectF(102, 37, 186, 170), -90, 180);
  path.lineTo(195, 135);
  path.lineTo(80, 135);
  path.closeSubpath();
  return path;
}

}  // namespace folvane::app
