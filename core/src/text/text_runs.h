// The geometric view of a page's text: one run per visible text object, with
// its writing direction, its extent along it, its baseline across it and its
// scaled size, all measured on the displayed page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/display_frame.h"
#include "text/text_object_facts.h"

namespace folvane::text {

struct PageTextRun {
  std::string text;   // never empty; may be white space only
  PointF dir;         // unit vector of the object's x axis
  BoxF rect;          // box of the bounding quadrilateral
  std::uint32_t objectIndex = 0;
  float size = 0;     // font size × d
  float start = 0;    // smallest coordinate along dir (origin and corners)
  float end = 0;      // largest corner coordinate along dir
  float baseline = 0; // the origin's coordinate across dir
};

// Characters that are not White_Space.
std::size_t visible_char_count(std::string_view utf8);

// The run with the most visible characters, the last of equals; runs must
// not be empty. Works over any sequence of runs or run pointers.
template <class It, class Get>
It dominant_run(It first, It last, Get run_of) {
  It best = first;
  std::size_t best_count = 0;
  for (It it = first; it != last; ++it) {
    const std::size_t count = visible_char_count(run_of(*it).text);
    if (it == first || count >= best_count) {
      best = it;
      best_count = count;
    }
  }
  return best;
}

// Runs of the text objects that show text, in object order.
std::vector<PageTextRun> text_runs_from_objects(const std::vector<TextObjectFacts>& objects,
                                                const DisplayFrame& frame);

}  // namespace folvane::text
