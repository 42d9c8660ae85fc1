/*
 * Turns an account into its JSON record and back, together with the date text both directions
 * depend on. toJson writes verifiedAt through isoUtcMicros and fromJson reads it through
 * parseIsoMicros, so those two must stay in step to the microsecond. Reading is lenient about the
 * kind of a text field, which is converted to text, but not about the date or a roles value of the
 * wrong kind.
 */
#include "core/account/account.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace folvane::app {
namespace {

// The text form of a JSON value as the record's reader takes it.
QString textForm(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      const double d = value.toDouble();
      // Whole numbers below 2^53 are exact in a double and print as plain integers, so 5.0 gives
      // "5"; the rest get 17 significant digits, enough to restore the same double.
      if (std::trunc(d) == d && std::abs(d) < 9.007199254740992e15) return QString::number(qint64(d));
      return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("null");
  }
  return {};
}

// Keeps a missing or null field empty, where textForm would give the word "null".
QString textOrEmpty(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  return textForm(value);
}

}  // namespace

QString Account::displayName() const {
  const QString trimmed = name.trimmed();
  return trimmed.isEmpty() ? email : trimmed;
}

QJsonObject Account::toJson() const {
  QJsonObject json;
  json.insert(QStringLiteral("name"), name);
  json.insert(QStringLiteral("email"), email);
  json.insert(QStringLiteral("oid"), oid);
  json.insert(QStringLiteral("tid"), tid);
  json.insert(QStringLiteral("roles"), QJsonArray::fromStringList(roles));
  json.insert(QStringLiteral("verifiedAt"), isoUtcMicros(verifiedAt));
  return json;
}

std::optional<Account> Account::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject json = value.toObject();
  // A missing date reaches the parser as "null", which doesn't match the pattern. The check comes
  // before roles, so a record with both damaged returns no account instead of throwing.
  const auto verifiedAt = parseIsoMicros(textForm(json.value(QStringLiteral("verifiedAt"))));
  if (!verifiedAt) return std::nullopt;
  Account account;
  account.verifiedAt = *verifiedAt;
  account.name = textOrEmpty(json.value(QStringLiteral("name")));
  account.email = textOrEmpty(json.value(QStringLiteral("email")));
  account.oid = textOrEmpty(json.value(QStringLiteral("oid")));
  account.tid = textOrEmpty(json.value(QStringLiteral("tid")));
  const QJsonValue roles = json.value(QStringLiteral("roles"));
  if (roles.isArray()) {
    for (const QJsonValue& role : roles.toArray()) {
      const QString text = textForm(role);
      // Compared after conversion to text: ["a", 1, "1"] leaves "a" and "1".
      if (!account.roles.contains(text)) account.roles.append(text);
    }
  } else if (!roles.isUndefined() && !roles.isNull()) {
    throw std::invalid_argument("roles is not a list");
  }
  return account;
}

QString isoUtcMicros(qint64 micros) {
  // Rounds down for times before 1970 too, which keeps rest within 0 to 999: -1 gives ms -1 and
  // rest 999, where plain division would give 0 and -1.
  const qint64 ms = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
  const qint64 rest = micros - ms * 1000;
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Three more digits extend the milliseconds: 1500 ends in .001500Z, while 1000 ends in .001Z.
  if (rest != 0) text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
  return text + u'Z';
}

std::optional<qint64> parseIsoMicros(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]|[+-]\d\d(?::?\d\d)?)?)?$)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  const int hour = match.captured(4).toInt();
  const int minute = match.captured(5).toInt();
  const int second = match.captured(6).toInt();
  if (!date.isValid() || hour > 24 || minute > 59 || second > 59) return std::nullopt;
  // Cuts or pads to six digits, so ".5" counts as 500000 and ".1234567" as 123456; a missing
  // fraction gives 0.
  const QString fraction = match.captured(7).left(6).leftJustified(6, u'0');
  const qint64 micros = fraction.toLongLong();
  const QString zone = match.captured(8).trimmed();
  QDateTime time;
  const QTime midnight(0, 0);
  if (zone.isEmpty()) {
    time = QDateTime(date, midnight, Qt::LocalTime);
  } else {
    time = QDateTime(date, midnight, Qt::UTC);
  }
  if (!time.isValid()) return std::nullopt;
  qint64 ms = time.toMSecsSinceEpoch() + (qint64(hour) * 3600 + minute * 60 + second) * 1000;
  if (!zone.isEmpty() && zone.compare(QStringLiteral("z"), Qt::CaseInsensitive) != 0) {
    const int sign = zone.startsWith(u'-') ? -1 : 1;
    QString digits = zone.mid(1);
    digits.remove(u':');
    const int offset = digits.left(2).toInt() * 60 + digits.mid(2, 2).toInt();
    // The written time is local to its offset, so an offset ahead of UTC is subtracted: +01:30 is
    // 90 minutes, and 12:00+01:30 becomes 10:30 UTC. An offset without minutes works too, as "+02"
    // gives 120.
    ms -= qint64(sign) * offset * 60 * 1000;
  }
  return ms * 1000 + micros;
}

}  // namespace folvane::app
