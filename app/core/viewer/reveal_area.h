// Where the page column scrolls to bring an area of a page into view: its top
// a third down the page area when it is not visible (visible: below a top
// band and above a bottom band of 24), or just below the top band when that
// reaches further down (a tall search panel), jumping when the way is three page
// area heights or more; horizontally only when the column can scroll
// sideways, always gliding.
#pragma once

#include <QRectF>
#include <optional>

namespace folvane::app {

class PageLayout;

struct RevealView {
  double vertical = 0;    // the column's offset
  double horizontal = 0;  // the sideways offset
  double width = 0;       // the page area
  double height = 0;
  double maxVertical = 0;
  double maxHorizontal = 0;  // 0: the column does not scroll sideways
  double topBand = 16;       // at least 80 while the search panel covers the top
};

struct RevealMove {
  std::optional<double> vertical;
  bool jump = false;  // the vertical move is a jump, not a glide
  std::optional<double> horizontal;
};

// rect in page fractions (left, top, right, bottom).
RevealMove revealMove(const PageLayout& layout, int page, const QRectF& rect, const RevealView& view);

}  // namespace folvane::app
