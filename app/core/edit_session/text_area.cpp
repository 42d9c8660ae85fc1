/*
 * Finds text again on a page whose object numbers may have changed. Both refind functions first
 * try the recorded numbers where the text still agrees, then fall back on text and place, and
 * there answer none rather than choose between equal candidates. areaOfObjects works by object
 * number, so an area for a later search has to be taken while the numbers still hold.
 */
#include "core/edit_session/text_area.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace folvane::app {

namespace {

QRectF itemRect(const PdfTextItem& item) { return QRectF(item.rect.x, item.rect.y, item.rect.w, item.rect.h); }

// Overlap with touching edges counted, so that rectangles without height meet.
bool meets(const QRectF& a, const QRectF& b) {
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

}  // namespace

QRectF areaOfObjects(const QList<PdfTextItem>& items, const QList<quint32>& objects) {
  QRectF area;
  bool any = false;
  for (const PdfTextItem& item : items) {
    if (!objects.contains(item.index)) continue;
    const QRectF r = itemRect(item);
    if (!any) {
      area = r;
      any = true;
    } else {
      // QRectF::united would skip a rectangle with neither width nor height; comparing the edges
      // keeps its position in the area.
      area = QRectF(QPointF(std::min(area.left(), r.left()), std::min(area.top(), r.top())),
                    QPointF(std::max(area.right(), r.right()), std::max(area.bottom(), r.bottom())));
    }
  }
  return any ? area : QRectF();
}

std::optional<QList<quint32>> refindTextObjects(const QList<PdfTextItem>& items, const QList<quint32>& objectIds,
                                                const QStringList& texts, const QRectF& area) {
  QHash<quint32, QString> textAt;
  for (const PdfTextItem& item : items) textAt.insert(item.index, fromWire(item.text));

  QList<quint32> indices;
  QHash<QString, int> wanted;  // recorded text -> number of entries
  // Stays true when every recorded text is empty, and the answer is then an empty list, not none.
  bool allInPlace = true;
  for (qsizetype i = 0; i < objectIds.size() && i < texts.size(); ++i) {
    if (texts[i].isEmpty()) continue;
    ++wanted[texts[i]];
    indices.append(objectIds[i]);
    const auto at = textAt.constFind(objectIds[i]);
    if (at == textAt.constEnd() || *at != texts[i]) allInPlace = false;
  }
  if (!allInPlace) {
    if (area.isNull() || !area.isValid()) return std::nullopt;
    const QRectF grown = area.adjusted(-0.002, -0.002, 0.002, 0.002);
    QHash<QString, QList<quint32>> found;
    for (const PdfTextItem& item : items) {
      const QString text = fromWire(item.text);
      if (wanted.contains(text) && meets(itemRect(item), grown)) found[text].append(item.index);
    }
    indices.clear();
    // Texts recorded as a, a, b need two items with a and one with b in the area; a third a leaves
    // no way to choose.
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
      const QList<quint32> candidates = found.value(it.key());
      if (candidates.size() != it.value()) return std::nullopt;
      indices.append(candidates);
    }
  }
  // The hash yields its texts in no fixed order, and std::unique drops only equal neighbours, so
  // the sort must come first.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

std::optional<PdfTextBlock> refindTextBlock(const QList<PdfTextBlock>& blocks, const PdfTextBlock& block) {
  for (const PdfTextBlock& b : blocks) {
    if (b.objects == block.objects && b.lines == block.lines && b.first.text == block.first.text) return b;
  }
  // One line of a block, opened alone: it stands while the block still
  // holds its objects and its text.
  for (const PdfTextBlock& b : blocks) {
    const bool holds = std::all_of(block.objects.begin(), block.objects.end(), [&](quint32 o) {
      return std::find(b.objects.begin(), b.objects.end(), o) != b.objects.end();
    });
    if (block.lines.size() == 1 && b.lines.size() > 1 && holds &&
        std::find(b.lines.begin(), b.lines.end(), block.lines.front()) != b.lines.end()) {
      // The caller's one-line block goes back, not b, which would widen it to all of b's lines.
      return block;
    }
  }
  // Object numbers no longer count here: lines, first text and all four edges must agree, so an
  // edge moved from 0.500 to 0.503 rules a block out.
  const QRectF was = itemRect(block.first);
  const auto near = [](double a, double b) { return std::abs(a - b) <= 0.002; };
  std::optional<PdfTextBlock> found;
  for (const PdfTextBlock& b : blocks) {
    const QRectF r = itemRect(b.first);
    if (b.lines != block.lines || b.first.text != block.first.text || !near(r.left(), was.left()) ||
        !near(r.top(), was.top()) || !near(r.right(), was.right()) || !near(r.bottom(), was.bottom())) {
      continue;
    }
    if (found) return std::nullopt;
    found = b;
  }
  return found;
}

}  // namespace folvane::app
