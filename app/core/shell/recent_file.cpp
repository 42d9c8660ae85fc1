/*
 * Converts one recent-files entry to and from its stored JSON object. Reading takes the texts from
 * the parsed value but the page count from its raw token, since a parsed JSON number no longer
 * tells 12 from 12.0. Writing joins the object by hand, which fixes the key order that QJsonObject
 * would sort. Times are written without a zone, a form that parseStoredTime reads back as local
 * time.
 */
#include "core/shell/recent_file.h"

#include "core/shell/json_number_tokens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace folvane::app {
namespace {

// Leaves quoting and escaping to Qt: the text goes into a one-element array whose brackets are
// then cut off, so ["a"] becomes "a".
QByteArray jsonString(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

// A whole number written without fraction or exponent; 12.0 and "12" are not.
std::optional<int> wholeNumber(const QByteArray& token) {
  if (!isWholeNumberToken(token)) return std::nullopt;
  bool ok = false;
  const int n = token.toInt(&ok);
  // toInt fails outside the int range, so 3000000000 gives no page count.
  return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

QString storedTime(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDateTime parseStoredTime(const QString& text) {
  // Fractions longer than milliseconds are cut to milliseconds; a blank may
  // stand for the "T".
  static const QRegularExpression form(
      QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d{1,9}))?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
  const auto m = form.match(text.trimmed());
  if (!m.hasMatch()) return {};
  QString normalised = m.captured(1) + QLatin1Char('T') + m.captured(2);
  if (m.capturedLength(2) == 5) normalised += QStringLiteral(":00");
  // Pads, then cuts to three digits: "5" gives "500", "123456" gives "123", no fraction gives
  // "000".
  normalised += QLatin1Char('.') + (m.captured(3) + QStringLiteral("000")).left(3);
  QString zone = m.captured(4);
  // Brings zones to one form: "+0130" becomes "+01:30" and "+01" becomes "+01:00".
  if (zone.size() == 5) zone.insert(3, QLatin1Char(':'));
  if (zone.size() == 3) zone += QStringLiteral(":00");
  // Digits that fit the pattern can still be no date, such as month 13; those end as invalid here.
  const QDateTime parsed = QDateTime::fromString(normalised + zone, Qt::ISODateWithMs);
  return parsed.isValid() ? parsed.toLocalTime() : QDateTime();
}

std::optional<RecentFile> RecentFile::fromJson(const QJsonValue& value, const QByteArray& pageCountToken,
                                              const QDateTime& now) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue path = object.value(QStringLiteral("path"));
  const QJsonValue name = object.value(QStringLiteral("name"));
  const QJsonValue openedAt = object.value(QStringLiteral("openedAt"));
  if (!path.isString() || !name.isString() || !openedAt.isString()) return std::nullopt;
  QDateTime when = parseStoredTime(openedAt.toString());
  if (!when.isValid()) when = now;
  return RecentFile{path.toString(), name.toString(), when, wholeNumber(pageCountToken)};
}

QByteArray RecentFile::toJson() const {
  return "{\"path\":" + jsonString(path) + ",\"name\":" + jsonString(name) +
         ",\"openedAt\":" + jsonString(storedTime(openedAt)) +
         ",\"pageCount\":" + (pageCount ? QByteArray::number(*pageCount) : QByteArrayLiteral("null")) + "}";
}

}  // namespace folvane::app
