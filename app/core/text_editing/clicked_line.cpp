#include "core/text_editing/clicked_line.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/fonts/font_service.h"

namespace folvane::app::text_layer {

namespace {

double middle(const PdfNormRect& r) { return r.y + r.h / 2.0; }

bool onLineOf(const PdfNormRect& line, const PdfNormRect& r) { return middle(r) >= line.y && middle(r) <= line.y + line.h; }

PdfNormRect united(const PdfNormRect& a, const PdfNormRect& b) {
  const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const float right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return PdfNormRect{left, top, right - left, bottom - top};
}

}  // namespace

bool opensClickedLine(const PdfTextBlock& block) {
  // TeX's typewriter faces do not say they are fixed-pitch: their kind
  // does. A document's own typewriter face sets its code; a block in the
  // standard Courier is kept whole, as other blocks are.
  const bool typewriter = block.first.fixedPitch || FontService::builtinFor(block.first) == QStringLiteral("courier");
  return typewriter && block.first.embedded && block.lines.size() > 1;
}

std::optional<PdfTextBlock> clickedLine(const PdfTextBlock& block, const QList<PdfTextItem>& items, double y) {
  QList<PdfTextItem> own;
  for (const PdfTextItem& item : items) {
    if (std::find(block.objects.begin(), block.objects.end(), item.index) != block.objects.end()) own.append(item);
  }
  if (own.isEmpty()) return std::nullopt;
  // The item nearest the click stands for its line.
  const auto nearest = std::min_element(own.begin(), own.end(), [y](const PdfTextItem& a, const PdfTextItem& b) {
    return std::abs(middle(a.rect) - y) < std::abs(middle(b.rect) - y);
  });
  const PdfNormRect line = nearest->rect;
  QList<PdfTextItem> onLine;
  for (const PdfTextItem& item : own) {
    if (onLineOf(line, item.rect)) onLine.append(item);
  }
  std::sort(onLine.begin(), onLine.end(), [](const PdfTextItem& a, const PdfTextItem& b) { return a.rect.x < b.rect.x; });
  // The block's lines run top to bottom: the line's number among the
  // distinct lines of the block's items picks its text.
  QList<double> tops;
  for (const PdfTextItem& item : own) {
    if (std::none_of(tops.begin(), tops.end(), [&](double t) { return std::abs(t - middle(item.rect)) < item.rect.h / 2.0; })) {
      tops.append(middle(item.rect));
    }
  }
  std::sort(tops.begin(), tops.end());
  const auto at = std::find_if(tops.begin(), tops.end(), [&](double t) { return onLineOf(line, PdfNormRect{0, float(t), 0, 0}); });
  QStringList words;
  for (const PdfTextItem& item : onLine) words << fromWire(item.text).simplified();
  QString text = words.join(u' ').simplified();
  if (tops.size() == static_cast<qsizetype>(block.lines.size()) && at != tops.end()) {
    text = fromWire(block.lines[static_cast<std::size_t>(at - tops.begin())]);
  }

  PdfTextBlock out;
  out.first = block.first;
  out.first.index = onLine.front().index;
  out.first.rect = onLine.front().rect;
  for (const PdfTextItem& item : onLine) {
    out.first.rect = united(out.first.rect, item.rect);
    out.objects.push_back(item.index);
  }
  out.first.text = toWire(text);
  out.lines.push_back(toWire(text));
  return out;
}

}  // namespace folvane::app::text_layer
