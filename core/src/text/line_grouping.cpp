/*
 * Groups text runs into lines. Runs are taken by descending baseline, each joins a recent line
 * that fits or starts a new one, and then each line is sorted by start. Sorting by start has to
 * wait until the joining is done, because a line's first run is the reference it is joined by.
 * Splitting at gaps in turn relies on that sorted order.
 */
#include "text/line_grouping.h"

#include <algorithm>
#include <cmath>

#include "text/sort_key.h"

namespace folvane::text {

namespace {

// How many of the latest lines a run may still join.
constexpr std::size_t kLinesLookedBack = 8;

bool joins_line(const PageTextRun& first, const PageTextRun& r) {
  // The larger of the two sizes sets the tolerance, so a small raised run can join large text.
  // With both at size 10, baselines 700 and 697.5 join, 700 and 696 do not.
  const float tol_r = 0.3f * std::max(r.size, 1.0f);
  const float dot = first.dir.x * r.dir.x + first.dir.y * r.dir.y;
  return dot > 0.999f && std::fabs(first.baseline - r.baseline) < std::max(tol_r, 0.3f * first.size);
}

void split_line(PageTextLine line, std::vector<PageTextLine>& out) {
  PageTextLine segment;
  float prev_end = 0;
  for (PageTextRun& r : line) {
    if (!segment.empty()) {
      const float gap = r.start - prev_end;
      // At size 10 a gap of more than 12 starts a new piece.
      if (gap > 1.2f * std::max(r.size, segment.front().size)) {
        out.push_back(std::move(segment));
        segment.clear();
      }
    }
    // The farthest end so far, since a run may lie within an earlier one: after 0 to 100 and 10 to
    // 20, a run at 105 has a gap of 5, not 85.
    prev_end = segment.empty() ? r.end : std::max(prev_end, r.end);
    segment.push_back(std::move(r));
  }
  out.push_back(std::move(segment));
}

bool has_visible_text(const PageTextLine& line) {
  return std::any_of(line.begin(), line.end(), [](const PageTextRun& r) { return visible_char_count(r.text) > 0; });
}

}  // namespace

const PageTextRun& dominant_run(const PageTextLine& line) {
  return *dominant_run(line.begin(), line.end(), [](const PageTextRun& r) -> const PageTextRun& { return r; });
}

std::vector<PageTextLine> group_lines(std::vector<PageTextRun> runs, bool split_at_gaps) {
  std::stable_sort(runs.begin(), runs.end(),
                   [](const PageTextRun& x, const PageTextRun& y) { return sort_key(x.baseline) > sort_key(y.baseline); });
  std::vector<PageTextLine> lines;
  for (PageTextRun& r : runs) {
    PageTextLine* target = nullptr;
    const std::size_t oldest = lines.size() > kLinesLookedBack ? lines.size() - kLinesLookedBack : 0;
    // Searches from the newest line back, and i-- in the condition keeps the unsigned index from
    // passing below zero.
    for (std::size_t i = lines.size(); i-- > oldest;) {
      if (joins_line(lines[i].front(), r)) {
        target = &lines[i];
        break;
      }
    }
    if (target) {
      target->push_back(std::move(r));
    } else {
      lines.push_back(PageTextLine{std::move(r)});
    }
  }
  std::vector<PageTextLine> out;
  out.reserve(lines.size());
  for (PageTextLine& line : lines) {
    std::stable_sort(line.begin(), line.end(),
                     [](const PageTextRun& x, const PageTextRun& y) { return sort_key(x.start) < sort_key(y.start); });
    if (split_at_gaps) {
      split_line(std::move(line), out);
    } else {
      out.push_back(std::move(line));
    }
  }
  // Done after splitting, so a piece holding only invisible text goes even when the rest of its
  // line stays.
  std::erase_if(out, [](const PageTextLine& line) { return !has_visible_text(line); });
  return out;
}

}  // namespace folvane::text
