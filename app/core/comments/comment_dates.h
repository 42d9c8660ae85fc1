// Reading the core's display dates of comments and showing them short, in
// Dutch. The clock and the time zone are the system's unless a test sets its
// own.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace folvane::app {

class CommentClock {
 public:
  // The current time, in zone().
  static QDateTime now();
  static QTimeZone zone();
  // A fixed clock and zone; reset() returns to the system's.
  static void set(std::function<QDateTime()> now, const QTimeZone& zone);
  static void reset();
};

// "dd-mm-yyyy", optionally " hh:mm", optionally " UTC" or " (UTC+hh:mm)";
// anything after that is ignored. Absent for anything else. The result is in
// `zone`.
std::optional<QDateTime> parseCommentDate(const std::optional<QString>& text,
                                          const QTimeZone& zone = CommentClock::zone());

// "zojuist", "vandaag 09:05", "gisteren 09:05", "7 mrt 14:30", or with the
// year for another year: "7 mrt 2023 14:30". Days are counted between the
// calendar dates in now's zone.
QString friendlyDate(const QDateTime& t, const QDateTime& now = CommentClock::now());

}  // namespace folvane::app
