/*
 * Words a recent file's age, page count and folder in Dutch. The age goes from fine to coarse:
 * minutes within the hour, then calendar days, then a date.
 */
#include "core/shell/recent_texts.h"

#include <array>

namespace folvane::app {

QString openedAtText(const QDateTime& openedAt, const QDateTime& now) {
  const QDateTime then = openedAt.toLocalTime();
  const QDateTime today = now.toLocalTime();
  const qint64 minutes = then.msecsTo(today) / 60000;  // truncated toward zero
  // A time in the future gives zero or less and also reads "zojuist".
  if (minutes < 1) return QStringLiteral("zojuist");
  if (minutes < 60) return QStringLiteral("%1 min geleden").arg(minutes);
  // Counts date changes, not spans of 24 hours: 23:55 seen at 01:00 is 65 minutes ago, yet one
  // day, so "gisteren 23:55".
  const qint64 days = then.date().daysTo(today.date());
  const QString clock = then.toString(QStringLiteral("HH:mm"));
  if (days == 0) return QStringLiteral("vandaag ") + clock;
  if (days == 1) return QStringLiteral("gisteren ") + clock;
  static const std::array<const char*, 12> months = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                                     "jul", "aug", "sep", "okt", "nov", "dec"};
  QString text = QStringLiteral("%1 %2").arg(then.date().day()).arg(QLatin1String(months[then.date().month() - 1]));
  if (then.date().year() != today.date().year()) text += QStringLiteral(" %1").arg(then.date().year(), 4, 10, QLatin1Char('0'));
  return text;
}

QString pageCountText(std::optional<int> pageCount) {
  if (!pageCount) return {};
  if (*pageCount == 1) return QStringLiteral("1 pagina");
  return QStringLiteral("%1 pagina's").arg(*pageCount);
}

QString folderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return {};
  // A file directly under the root keeps "/", where left(0) would give an empty text.
  if (slash == 0) return QStringLiteral("/");
  return path.left(slash);
}

}  // namespace folvane::app
