/*
 * Parses day-first comment dates into a time zone and words a moment relative to now. Both default
 * to CommentClock, whose override lives in one function-local state shared by now() and zone().
 * That state has no lock, so set() and reset() must not run while another thread reads the clock.
 */
#include "core/comments/comment_dates.h"

#include <QRegularExpression>

namespace folvane::app {

namespace {

struct ClockState {
  std::function<QDateTime()> now;
  std::optional<QTimeZone> zone;
};

ClockState& clockState() {
  static ClockState state;
  return state;
}

const QStringList& monthNames() {
  static const QStringList names = {
      QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mrt"), QStringLiteral("apr"),
      QStringLiteral("mei"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
      QStringLiteral("sep"), QStringLiteral("okt"), QStringLiteral("nov"), QStringLiteral("dec")};
  return names;
}

}  // namespace

QTimeZone CommentClock::zone() {
  const ClockState& state = clockState();
  // The override is tested before the cached system zone, so reset() brings back the zone that was
  // read first, not a later change of the system's.
  if (state.zone) return *state.zone;
  // Asking the system for its zone reads the zone files: once per run.
  static const QTimeZone system = QTimeZone::systemTimeZone();
  return system;
}

QDateTime CommentClock::now() {
  const ClockState& state = clockState();
  const QDateTime t = state.now ? state.now() : QDateTime::currentDateTimeUtc();
  return t.toTimeZone(zone());
}

void CommentClock::set(std::function<QDateTime()> now, const QTimeZone& zone) {
  clockState().now = std::move(now);
  clockState().zone = zone;
}

void CommentClock::reset() { clockState() = ClockState(); }

std::optional<QDateTime> parseCommentDate(const std::optional<QString>& text, const QTimeZone& zone) {
  if (!text) return std::nullopt;
  static const QRegularExpression pattern(QStringLiteral(
      "^([0-9]{2})-([0-9]{2})-([0-9]{4})(?: ([0-9]{2}):([0-9]{2}))?(?: (UTC)| \\(UTC([+-])([0-9]{2}):([0-9]{2})\\))?"));
  const QRegularExpressionMatch m = pattern.match(text->trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  if (!date.isValid()) return std::nullopt;
  // Without a time the date stands for midnight in `zone`, and a UTC mark after it has no effect:
  // "05-03-2024 UTC" gives 00:00 in `zone`.
  if (!m.hasCaptured(4)) return QDateTime(date, QTime(0, 0), zone);
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
  if (!time.isValid()) return std::nullopt;
  if (m.hasCaptured(6)) return QDateTime(date, time, QTimeZone::utc()).toTimeZone(zone);
  if (m.hasCaptured(7)) {
    const int offset = m.captured(8).toInt() * 3600 + m.captured(9).toInt() * 60;
    // The offset is how far the written time runs ahead of UTC, so a plus is subtracted: for 10:00
    // (UTC+02:00) sign * offset is -7200, which gives 08:00 UTC.
    const int sign = m.captured(7) == u'+' ? -1 : 1;
    return QDateTime(date, time, QTimeZone::utc()).addSecs(sign * offset).toTimeZone(zone);
  }
  return QDateTime(date, time, zone);
}

QString friendlyDate(const QDateTime& t, const QDateTime& now) {
  const QDateTime local = t.toTimeZone(now.timeZone());
  const QString hm = local.time().toString(QStringLiteral("HH:mm"));
  const qint64 ago = t.msecsTo(now);
  if (ago >= 0 && ago < 60 * 1000) return QStringLiteral("zojuist");
  // Calendar days count, not spans of 24 hours: 23:50 seen at 00:10 is already "gisteren". A
  // moment in the future skips "zojuist"; later today it reads "vandaag", and from tomorrow on
  // days is negative and the date form is used.
  const qint64 days = local.date().daysTo(now.date());
  if (days == 0) return QStringLiteral("vandaag ") + hm;
  if (days == 1) return QStringLiteral("gisteren ") + hm;
  QString text = QString::number(local.date().day()) + u' ' + monthNames().at(local.date().month() - 1);
  if (local.date().year() != now.date().year()) text += u' ' + QString::number(local.date().year());
  return text + u' ' + hm;
}

}  // namespace folvane::app
