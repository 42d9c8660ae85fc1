/*
 * Counts visible characters per font key and size in half points, and returns the first item met
 * of the largest group with its rounded size.
 */
#include "core/edit_session/text_edit_types.h"

#include <QHash>
#include <cmath>

namespace folvane::app {

std::optional<DocumentTextStyle> DocumentTextStyle::dominant(const QList<PdfTextItem>& items) {
  QHash<QString, qsizetype> counts;
  QHash<QString, PdfTextItem> firstSeen;
  QStringList order;
  for (const PdfTextItem& item : items) {
    // Written as a negation so that a NaN size is skipped too.
    if (!(item.size >= 4)) continue;
    const QString text = fromWire(item.text);
    qsizetype visible = 0;
    for (const QChar c : text) visible += c.isSpace() ? 0 : 1;
    if (visible == 0) continue;
    // Sizes 11.0 and 11.2 share a key: doubled and rounded, both give 22.
    const QString key = fromWire(item.fontKey) + u'|' + QString::number(std::lround(2.0 * item.size));
    if (!counts.contains(key)) {
      order.append(key);
      firstSeen.insert(key, item);
    }
    counts[key] += visible;
  }
  if (order.isEmpty()) return std::nullopt;
  QString best = order.first();
  for (const QString& key : order) {
    if (counts[key] > counts[best]) best = key;
  }
  const PdfTextItem& item = firstSeen[best];
  return DocumentTextStyle{item, std::round(2.0 * item.size) / 2.0};
}

}  // namespace folvane::app
