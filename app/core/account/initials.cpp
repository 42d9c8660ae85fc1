/*
 * Builds a name's avatar letters by splitting on whitespace and taking whole graphemes, so "jan
 * van der berg" gives "JB".
 */
#include "core/account/initials.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace folvane::app {
namespace {

QString firstGrapheme(const QString& word) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
  const qsizetype end = finder.toNextBoundary();
  // An empty word has no boundary after its start, so it comes back as it is.
  return end > 0 ? word.left(end) : word;
}

}  // namespace

QString accountInitials(const QString& name) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  const QStringList parts = name.trimmed().split(space, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QStringLiteral("?");
  QString letters = firstGrapheme(parts.first());
  if (parts.size() >= 2) letters += firstGrapheme(parts.last());
  return letters.toUpper();
}

}  // namespace folvane::app
