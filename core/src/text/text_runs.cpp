/*
 * Measures a page's text objects in display space and turns them into runs whose starts, ends and
 * baselines can be compared along one direction. Objects that show nothing, or lack a matrix or
 * bounds, yield no run, so runs are matched to objects by objectIndex and not by position.
 */
#include "text/text_runs.h"

#include <algorithm>
#include <cmath>

#include "text/text_items.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::text {

std::size_t visible_char_count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (!util::is_whitespace(util::next_code_point(s, i))) ++count;
  }
  return count;
}

std::vector<PageTextRun> text_runs_from_objects(const std::vector<TextObjectFacts>& objects,
                                                const DisplayFrame& frame) {
  std::vector<PageTextRun> runs;
  runs.reserve(objects.size());
  for (const TextObjectFacts& o : objects) {
    if (!shows_text(o.render_mode) || o.text.empty() || !o.matrix || !o.bounds) continue;
    const Matrix m = frame.to_display(*o.matrix);
    const Quad q = frame.to_display(*o.bounds);
    const float n = std::sqrt(m.a * m.a + m.b * m.b);
    // A collapsed x axis gives no direction, and dividing by n would yield infinities or NaN.
    if (n < 1e-6f) continue;
    PageTextRun run;
    run.text = replace_no_break_spaces(o.text);
    run.dir = {m.a / n, m.b / n};
    run.rect = bounding_box(q);
    run.objectIndex = o.object_index;
    run.size = o.font_size * m.d;
    const auto along = [&](PointF p) { return p.x * run.dir.x + p.y * run.dir.y; };
    float lowest = along(q[0]), highest = along(q[0]);
    for (const PointF& p : q) {
      lowest = std::min(lowest, along(p));
      highest = std::max(highest, along(p));
    }
    run.start = std::min(along({m.e, m.f}), lowest);
    run.end = highest;
    // Dot product of the origin with (-dir.y, dir.x); with dir (1, 0) this is simply m.f.
    run.baseline = run.dir.x * m.f - run.dir.y * m.e;
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace folvane::text
