#pragma once
// The signed-in person as the identity platform describes them, kept inside
// the stored sign-in record. Points in time are microseconds since the Unix
// epoch (UTC).
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace folvane::app {

struct Account {
  QString name;
  QString email;
  QString oid;
  QString tid;
  QStringList roles;  // insertion order, no duplicates
  qint64 verifiedAt = 0;

  // The name without surrounding white space, or else the e-mail as stored.
  QString displayName() const;
  QJsonObject toJson() const;
  // No account for a value that is not an object or a "verifiedAt" that is
  // no date; throws std::invalid_argument for "roles" of another kind than an
  // array (a damaged record).
  static std::optional<Account> fromJson(const QJsonValue& value);

  friend bool operator==(const Account&, const Account&) = default;
};

// ISO 8601 in UTC with milliseconds, and microseconds only when not zero.
QString isoUtcMicros(qint64 micros);
// Parses an ISO 8601 date-time (date, optional time with fraction, optional
// "Z" or offset; without a zone it is local time).
std::optional<qint64> parseIsoMicros(const QString& text);

}  // namespace folvane::app
