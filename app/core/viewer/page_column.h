// Where the page column scrolls: the visible pages handed to the renderer,
// the current page, the rows that stay built, and the targets of goToPage and
// keyboard scroll steps.
#pragma once

#include <optional>

#include "core/viewer/page_layout.h"

namespace folvane::app {

// Pages the renderer keeps first: one before the pages in view and two after.
RowRange visiblePages(const PageLayout& layout, double offset, double areaHeight);

// The page whose row holds the point one third down the page area.
int currentPageAt(const PageLayout& layout, double offset, double areaHeight);

// Rows that exist: those in view and one area height beyond each end.
RowRange builtRows(const PageLayout& layout, double offset, double areaHeight);
// The rows in view.
RowRange rowsInView(const PageLayout& layout, double offset, double areaHeight);

struct PageJump {
  int page = 0;
  double offset = 0;
  bool animate = false;
  bool operator==(const PageJump&) const = default;
};

// Scroll target for a page (clamped to the document): its top margin stays
// visible above it. Animated only when asked and less than three area heights
// away; further targets are jumped to. No page: nothing to go to.
std::optional<PageJump> goToPageTarget(const PageLayout& layout, int page, bool animate, double offset,
                                       double maxOffset, double areaWidth, double areaHeight);

// Offset after scrolling by dy, kept inside the column.
double scrollByTarget(double offset, double dy, double maxOffset);

}  // namespace folvane::app
