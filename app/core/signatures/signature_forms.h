#pragma once
// The library's forms of a signature (the editing session's `Signature`):
// from pad strokes, from a processed picture, and its stored JSON object.
#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

#include "core/edit_session/signature.h"

namespace folvane::app {

struct SignatureForms {
  // An ink signature from pad strokes in pixels and the pen width in pixels:
  // the box holds every point with the pen width on each side. None when
  // the strokes hold no point.
  static std::optional<Signature> fromRaw(QColor color, const QString& name, const QList<QList<QPointF>>& strokes,
                                          double width);
  // An image signature from a processed picture; opaque black, no pen.
  static Signature fromImage(const PickedImage& image, const QString& name);
  // One stored object; none when a key is missing or of the wrong type.
  // `image` is the entry's picture, read by the caller.
  static std::optional<Signature> fromJson(const QJsonValue& value, std::optional<PickedImage> image);
  // The stored object: "id", "name", "aspect", "color", "strokeWidth",
  // "image" (image signatures only) and "strokes" (coordinates rounded to 4
  // decimals).
  static QJsonObject toJson(const Signature& signature);
  // The JSON text of a list of signatures, members in the order above.
  static QByteArray toJsonText(const QList<Signature>& signatures);
  // A fresh id: the time in microseconds since 1970 in base 36.
  static QString newId();
};

}  // namespace folvane::app
