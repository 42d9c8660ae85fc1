// A saved or built-in signature as the editing session places it: strokes in
// unit coordinates of its box, or a picture. Storing and reading signatures
// belongs to the signature vault.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

#include "core/edit_session/picked_image.h"

namespace folvane::app {

struct Signature {
  QString id;
  QString name;
  QList<QList<QPointF>> strokes;  // unit coordinates of the box
  double aspect = 1;              // width / height
  QColor color;
  double strokeWidth = 0;  // written as the ink width
  std::optional<PickedImage> image;
  // A stored signature whose picture could not be read: kept in the list
  // exactly as it was stored (`stored`, its JSON object), shown as
  // unavailable and never placed.
  bool unavailable = false;
  QByteArray stored;

  bool isImage() const { return image.has_value(); }
};

// The four built-in marks, made once on first use: "builtin-check",
// "builtin-cross", "builtin-box" and "builtin-box-checked".
const Signature& builtinCheck();
const Signature& builtinCross();
const Signature& builtinBox();
const Signature& builtinBoxChecked();
// True for the id of one of the four.
bool isBuiltinMarkId(const QString& id);

}  // namespace folvane::app
