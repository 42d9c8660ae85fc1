#pragma once
// One entry of the recent-files list and its stored JSON form.
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace folvane::app {

struct RecentFile {
  QString path;
  QString name;
  QDateTime openedAt;  // local time
  std::optional<int> pageCount;

  // The entry a stored element describes, or nothing when it does not qualify.
  // An "openedAt" text that is no date becomes `now`. `pageCountToken` is
  // the raw stored text of "pageCount": only a whole number counts.
  static std::optional<RecentFile> fromJson(const QJsonValue& value, const QByteArray& pageCountToken,
                                            const QDateTime& now);
  // The stored object, its keys in the order "path", "name", "openedAt", "pageCount".
  QByteArray toJson() const;

  bool operator==(const RecentFile&) const = default;
};

// "openedAt" as stored: local time without zone, with milliseconds.
QString storedTime(const QDateTime& time);
// An ISO 8601 date-time, with or without zone, as local time; invalid when it does not parse.
QDateTime parseStoredTime(const QString& text);

}  // namespace folvane::app
