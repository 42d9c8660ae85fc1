/*
 * Works out the layout of the side-by-side view and the steps between changed pages. Page width
 * follows from the available width and the zoom, row heights from the page width, and offsets from
 * the heights above. Rows are not stored: buildRows() computes them anew for each question, so the
 * setters only change an input and emit layoutChanged. The current position counts changed rows
 * only and is -1 until the user navigates.
 */
#include "core/compare/comparison_pages_state.h"

#include <algorithm>
#include <cmath>

namespace folvane::app {
namespace {

// A page side that is zero, negative or not finite counts as 1 point.
double pointSide(double value) { return std::isfinite(value) && value > 0 ? value : 1.0; }

}  // namespace

ComparisonPagesState::ComparisonPagesState(QObject* parent) : QObject(parent) {}

void ComparisonPagesState::setComparison(PdfComparison* comparison) {
  if (comparison_ == comparison) return;
  comparison_ = comparison;
  // The position counted rows of the earlier comparison and means nothing in the new one.
  current_ = -1;
  emit layoutChanged();
  emit currentChanged();
}

void ComparisonPagesState::setAvailableWidth(double width) {
  if (availableWidth_ == width) return;
  availableWidth_ = width;
  emit layoutChanged();
}

void ComparisonPagesState::setOnlyChanged(bool onlyChanged) {
  if (onlyChanged_ == onlyChanged) return;
  onlyChanged_ = onlyChanged;
  emit layoutChanged();
  setCurrent(-1);
}

void ComparisonPagesState::setCurrent(int current) {
  current_ = current;
  emit currentChanged();
}

bool ComparisonPagesState::changed(const ComparePagePair& pair) const {
  if (!pair.oldPage || !pair.newPage) return true;
  if (!comparison_) return false;
  // The two sets of marks use different page numbers, those of the old and of the new document, so
  // each side is looked up with its own.
  return comparison_->removedMarks().contains(*pair.oldPage) || comparison_->addedMarks().contains(*pair.newPage);
}

int ComparisonPagesState::changedCount() const {
  if (!comparison_) return 0;
  const auto& pairs = comparison_->comparison().pagePairs;
  return int(std::count_if(pairs.begin(), pairs.end(), [this](const ComparePagePair& p) { return changed(p); }));
}

QString ComparisonPagesState::positionText() const {
  const int n = changedCount();
  // The stored position starts at 0 and the text at 1: position 0 of 3 reads "Gewijzigde pagina 1
  // van 3".
  if (current_ < 0) return QString::number(n) + QStringLiteral(" gewijzigde pagina") + (n == 1 ? QString() : QStringLiteral("’s"));
  return QStringLiteral("Gewijzigde pagina %1 van %2").arg(current_ + 1).arg(n);
}

QString ComparisonPagesState::zoomText() const { return QString::number(qRound(zoom_ * 100)) + u'%'; }

void ComparisonPagesState::zoomIn() {
  if (!canZoomIn()) return;
  // Steps of 0.25 are exact in binary, so the zoom lands precisely on its limits and on 1, which
  // the comparisons here rely on.
  zoom_ = std::min(zoom_ + kZoomStep, kMaxZoom);
  emit layoutChanged();
}

void ComparisonPagesState::zoomOut() {
  if (!canZoomOut()) return;
  zoom_ = std::max(zoom_ - kZoomStep, kMinZoom);
  emit layoutChanged();
}

void ComparisonPagesState::resetZoom() {
  if (zoom_ == 1) return;
  zoom_ = 1;
  emit layoutChanged();
}

// An available width of 1056 leaves (1056 - 56) / 2 = 500 per page, or 750 at zoom 1.5. The
// minimum of 260 applies before the zoom, so zooming out can still go below it.
double ComparisonPagesState::pageWidth() const {
  return std::max((availableWidth_ - kSideMargins) / 2, kMinPageWidth) * zoom_;
}

double ComparisonPagesState::contentWidth() const {
  // With those numbers at zoom 1.5 the content is 2 * 750 + 56 = 1556 wide, more than the 1056
  // available, so the view has to scroll sideways.
  return std::max(availableWidth_, 2 * pageWidth() + kSideMargins);
}

// Keeps the page's proportions: 400 by 800 points at width 500 gives 1000. A missing page gives 0,
// which leaves the row's height to the other side.
double ComparisonPagesState::sideHeight(const PdfDocument* doc, std::optional<int> page, double width) const {
  if (!doc || !page) return 0;
  const QSizeF size = doc->pageSize(*page);
  return pointSide(size.height()) * width / pointSide(size.width());
}

QList<ComparisonPagesState::Row> ComparisonPagesState::buildRows() const {
  QList<Row> rows;
  if (!comparison_) return rows;
  const double w = pageWidth();
  double offset = 0;
  for (const ComparePagePair& pair : comparison_->comparison().pagePairs) {
    if (onlyChanged_ && !changed(pair)) continue;
    Row row;
    row.pair = pair;
    row.pageHeight = std::max(sideHeight(comparison_->oldDocumentItem(), pair.oldPage, w),
                              sideHeight(comparison_->newDocumentItem(), pair.newPage, w));
    // Page boxes 700 high make a row of 748, so the next row starts 748 lower.
    row.height = row.pageHeight + kLabelSpace;
    row.offset = offset;
    offset += row.height;
    rows.append(row);
  }
  return rows;
}

double ComparisonPagesState::contentHeight() const {
  const QList<Row> rows = buildRows();
  return rows.isEmpty() ? 0 : rows.last().offset + rows.last().height;
}

QVariantList ComparisonPagesState::rows() const {
  QVariantList out;
  for (const Row& row : buildRows())
    out.append(QVariantMap{{QStringLiteral("oldPage"), row.pair.oldPage.value_or(-1)},
                           {QStringLiteral("newPage"), row.pair.newPage.value_or(-1)},
                           {QStringLiteral("rowHeight"), row.height},
                           {QStringLiteral("offset"), row.offset},
                           {QStringLiteral("pageHeight"), row.pageHeight}});
  return out;
}

double ComparisonPagesState::navigate(int direction, double scrollY, double maxScroll) {
  const QList<Row> rows = buildRows();
  QList<double> offsets;  // of the changed rows, in order
  for (const Row& row : rows)
    if (changed(row.pair)) offsets.append(row.offset);
  // Leaves the current position as it was.
  if (offsets.isEmpty()) return -1;
  int target = -1;
  if (direction > 0) {
    for (int i = 0; i < offsets.size() && target < 0; ++i)
      if (offsets[i] > scrollY + 2) target = i;
    if (target < 0) target = 0;
  } else {
    for (int i = int(offsets.size()) - 1; i >= 0 && target < 0; --i)
      if (offsets[i] < scrollY - 2) target = i;
    if (target < 0) target = int(offsets.size()) - 1;
  }
  // The target is an index among the changed rows, the same count positionText() shows, and not an
  // index into rows().
  setCurrent(target);
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not allow.
  return std::clamp(offsets[target], 0.0, std::max(maxScroll, 0.0));
}

}  // namespace folvane::app
