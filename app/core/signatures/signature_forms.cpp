// The library's forms of a signature: from pad strokes, from a picture, and
// its stored JSON object.
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/signatures/signature_forms.h"

namespace folvane::app {

namespace {

// Four decimals: 0.123456 becomes 0.1235.
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// One JSON value as compact text (strings escaped, numbers in their
// shortest exact form).
QByteArray jsonText(const QJsonValue& value) {
  // QJsonDocument takes only an array or an object, so the value goes in an array of one and the
  // brackets are cut off.
  QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return text.mid(1, text.size() - 2);
}

QByteArray numberText(double v) { return jsonText(QJsonValue(v)); }

// Goes by the value, since JSON has one number type: 5 and 5.0 pass, 5.5 does not.
bool isInteger(const QJsonValue& value) {
  if (!value.isDouble()) return false;
  const double v = value.toDouble();
  return std::isfinite(v) && std::floor(v) == v && v >= double(std::numeric_limits<qint64>::min()) &&
         v <= double(std::numeric_limits<qint64>::max());
}

// Written by hand, so the fields keep this order; a QJsonObject would sort them. fromJson looks
// for the same names, so the two must change together.
QByteArray objectText(const Signature& s) {
  // The stored bytes go out unchanged, so saving the library does not lose a signature that is
  // unavailable now.
  if (s.unavailable) return s.stored;
  QByteArray out = "{\"id\":" + jsonText(s.id) + ",\"name\":" + jsonText(s.name) +
                   ",\"aspect\":" + numberText(s.aspect) + ",\"color\":" + QByteArray::number(s.color.rgba()) +
                   ",\"strokeWidth\":" + numberText(s.strokeWidth);
  // Only a name made from the id goes into the text, not the picture itself.
  if (s.isImage()) out += ",\"image\":" + jsonText(s.id + QStringLiteral(".png"));
  out += ",\"strokes\":[";
  for (qsizetype i = 0; i < s.strokes.size(); ++i) {
    if (i) out += ',';
    out += '[';
    bool first = true;
    for (const QPointF& p : s.strokes[i]) {
      if (!first) out += ',';
      first = false;
      out += numberText(round4(p.x())) + ',' + numberText(round4(p.y()));
    }
    out += ']';
  }
  out += "]}";
  return out;
}

}  // namespace

QString SignatureForms::newId() {
  // Two ids made within one microsecond still differ.
  static QMutex mutex;
  static qint64 last = 0;
  QMutexLocker lock(&mutex);
  qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  // Also covers a clock set back: after 1000, a reading of 400 gives 1001.
  if (now <= last) now = last + 1;
  last = now;
  return QString::number(now, 36);
}

std::optional<Signature> SignatureForms::fromRaw(QColor color, const QString& name,
                                            const QList<QList<QPointF>>& strokes, double width) {
  bool any = false;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& stroke : strokes) {
    for (const QPointF& p : stroke) {
      if (!any) {
        minX = maxX = p.x();
        minY = maxY = p.y();
        any = true;
      }
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
  }
  if (!any) return std::nullopt;
  // The box is the points' bounds plus one pen width on every side. Points (10,10) and (110,60) at
  // width 5 give left 5, top 5, w 110 and h 60, so aspect is 1.83, strokeWidth 0.045, and the
  // first point maps to (0.045, 0.083).
  const double left = minX - width, top = minY - width;
  const double w = (maxX + width) - left, h = (maxY + width) - top;
  // One dot at width 0 has no size and would divide by zero; the negated test also refuses NaN.
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  Signature s;
  s.id = SignatureForms::newId();
  s.name = name;
  for (const auto& stroke : strokes) {
    QList<QPointF> mapped;
    mapped.reserve(stroke.size());
    for (const QPointF& p : stroke) mapped.append(QPointF((p.x() - left) / w, (p.y() - top) / h));
    s.strokes.append(std::move(mapped));
  }
  s.aspect = w / h;
  s.color = color;
  s.strokeWidth = width / w;
  return s;
}

Signature SignatureForms::fromImage(const PickedImage& image, const QString& name) {
  Signature s;
  s.id = SignatureForms::newId();
  s.name = name;
  // The cast keeps the fraction: 300 by 200 gives 1.5.
  s.aspect = image.height > 0 ? double(image.width) / image.height : 1.0;
  // Color and stroke width are filled in for pictures too, because fromJson refuses an object
  // without them.
  s.color = QColor::fromRgba(0xFF000000);
  s.strokeWidth = 0;
  s.image = image;
  return s;
}

std::optional<Signature> SignatureForms::fromJson(const QJsonValue& value, std::optional<PickedImage> image) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const QJsonValue strokes = o.value(QLatin1String("strokes"));
  const QJsonValue id = o.value(QLatin1String("id")), name = o.value(QLatin1String("name"));
  const QJsonValue aspect = o.value(QLatin1String("aspect")), width = o.value(QLatin1String("strokeWidth"));
  const QJsonValue color = o.value(QLatin1String("color"));
  // One field of the wrong type refuses the whole object. The image field is not read; the picture
  // comes in as an argument.
  if (!strokes.isArray() || !id.isString() || !name.isString() || !aspect.isDouble() || !width.isDouble() ||
      !isInteger(color))
    return std::nullopt;
  Signature s;
  for (const QJsonValue& stroke : strokes.toArray()) {
    if (!stroke.isArray()) return std::nullopt;
    const QJsonArray numbers = stroke.toArray();
    QList<QPointF> points;
    for (const QJsonValue& n : numbers)
      if (!n.isDouble()) return std::nullopt;
    // Numbers go in pairs x, y; an odd one at the end is dropped, so three numbers give one point.
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
      points.append(QPointF(numbers[i].toDouble(), numbers[i + 1].toDouble()));
    s.strokes.append(std::move(points));
  }
  s.id = id.toString();
  s.name = name.toString();
  s.aspect = aspect.toDouble();
  s.strokeWidth = width.toDouble();
  // Goes through qint64 because a negative double cannot be converted straight to unsigned. Both
  // 4278190080 and -16777216 end as opaque black.
  s.color = QColor::fromRgba(QRgb(quint32(qint64(color.toDouble()))));
  s.image = std::move(image);
  return s;
}

QJsonObject SignatureForms::toJson(const Signature& signature) {
  // Parses the text form back, so the object holds the same rounded numbers as the saved list.
  return QJsonDocument::fromJson(objectText(signature)).object();
}

QByteArray SignatureForms::toJsonText(const QList<Signature>& signatures) {
  QByteArray out = "[";
  for (qsizetype i = 0; i < signatures.size(); ++i) {
    if (i) out += ',';
    out += objectText(signatures[i]);
  }
  out += ']';
  return out;
}

}  // namespace folvane::app
