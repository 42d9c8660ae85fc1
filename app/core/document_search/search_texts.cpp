/*
 * Builds the Dutch texts of a search from the values passed in and keeps no state of its own.
 */
#include "core/document_search/search_texts.h"

namespace folvane::app::search_texts {

// current counts from zero: current 1 of count 3 gives "2 van 3". A query of only spaces gives no
// text, even when count is above zero.
QString status(const QString& query, int current, int count, bool searching) {
  if (query.trimmed().isEmpty()) return {};
  if (count > 0) {
    QString text = QString::number(current + 1) + QStringLiteral(" van ") + QString::number(count);
    if (searching) text += QLatin1Char('+');
    return text;
  }
  return searching ? QStringLiteral("Zoeken…") : QStringLiteral("Geen resultaten");
}

// Only exactly 1 takes the singular, so zero reads "0 treffers op 0 pagina's".
QString summary(int count, int pages, bool searching) {
  QString text = QString::number(count) + QLatin1Char(' ') +
                 (count == 1 ? QStringLiteral("treffer") : QStringLiteral("treffers")) + QStringLiteral(" op ") +
                 QString::number(pages) + QLatin1Char(' ') +
                 (pages == 1 ? QStringLiteral("pagina") : QStringLiteral("pagina's"));
  if (searching) text += QStringLiteral(" · nog aan het zoeken");
  return text;
}

// The page is printed as passed, without the + 1 that status() adds.
QString pageFailure(int page, const QString& error) {
  return QStringLiteral("zoeken op pagina ") + QString::number(page) + QStringLiteral(" mislukt: ") + error;
}

}  // namespace folvane::app::search_texts
