/*
 * Turns marks given as page fractions into upright rectangles in page points, and tests boxes and
 * path segments against them. The areas come from redact_areas, the boxes of objects and
 * characters are read from PDFium, and the tests compare the two. The tests differ in how they
 * treat touching edges, empty boxes and NaN, so one cannot stand in for another. No state is kept
 * between calls.
 */
#include "redact/redact_area.h"

#include <algorithm>
#include <cmath>

#include "redact/hit_rule.h"
#include "search/char_place.h"

namespace folvane::redact {
namespace {

// min and max that ignore a NaN operand.
float lesser(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
// std::min and std::max give a result that depends on operand order when one is NaN; here NaN
// comes out only when both are.
float greater(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

}  // namespace

std::vector<RedactArea> redact_areas(const engine::PageFrame& frame, const std::vector<bridge::PdfNormRect>& marks,
                                     const std::vector<bool>& hits) {
  std::vector<RedactArea> areas;
  areas.reserve(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const bridge::PdfNormRect& m = marks[i];
    // Opposite corners are mapped and then sorted, since the frame flips y and may turn the page.
    // On an unrotated 100 by 100 page with its origin at 0, a mark at y 0.2 with height 0.1 maps
    // to y 80 and 70, so bottom is 70.
    const engine::PagePoint a = frame.to_point(engine::Fraction{m.x, m.y});
    const engine::PagePoint b = frame.to_point(engine::Fraction{m.x + m.w, m.y + m.h});
    areas.push_back({lesser(a.x, b.x), lesser(a.y, b.y), greater(a.x, b.x), greater(a.y, b.y),
                     i < hits.size() && hits[i]});
  }
  return areas;
}

bool char_covered(const Box& box, const std::vector<RedactArea>& areas) {
  // The slack keeps a box that only touches an area's edge (up to rounding)
  // outside it.
  constexpr float kSlack = 1e-3f;
  // A box without width or height shares no positive extent with an area, so the slack test could
  // never take it; containment decides instead.
  const bool empty = box.right - box.left <= 0 || box.top - box.bottom <= 0;
  for (const RedactArea& a : areas) {
    if (a.hit) {
      if (hit_takes(box, a)) return true;
      // A hit's area that does not take the box leaves it to the areas after it.
      continue;
    }
    if (!empty) {
      const float w = std::min(box.right, a.right) - std::max(box.left, a.left);
      const float h = std::min(box.top, a.top) - std::max(box.bottom, a.bottom);
      if (w > kSlack && h > kSlack) return true;
    } else if (box.left >= a.left - 0.5f && box.right <= a.right + 0.5f && box.bottom >= a.bottom - 0.5f &&
               box.top <= a.top + 0.5f) {
      return true;
    }
  }
  return false;
}

bool overlaps(const Box& box, const RedactArea& area) {
  const float w = std::min(box.right, area.right) - std::max(box.left, area.left);
  const float h = std::min(box.top, area.top) - std::max(box.bottom, area.bottom);
  // The product is tested too because two tiny positive floats can multiply to zero.
  return w > 0 && h > 0 && w * h > 0;
}

bool overlaps_any(const Box& box, const std::vector<RedactArea>& areas) {
  return std::any_of(areas.begin(), areas.end(), [&](const RedactArea& a) { return overlaps(box, a); });
}

bool contained_in_any(const Box& box, const std::vector<RedactArea>& areas) {
  return std::any_of(areas.begin(), areas.end(), [&](const RedactArea& a) {
    return box.left >= a.left - 0.5f && box.right <= a.right + 0.5f && box.bottom >= a.bottom - 0.5f &&
           box.top <= a.top + 0.5f;
  });
}

bool segment_meets(double x0, double y0, double x1, double y1, const RedactArea& area) {
  // Liang-Barsky clipping of the segment against the closed rectangle.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - area.left, area.right - x0, y0 - area.bottom, area.top - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: outside it misses, on it (q of 0) it may still meet.
    // A segment of zero length passes here four times and is tested as a point.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Negative p enters across the edge, positive p leaves. From x -10 to 30 against an area from
    // 0 to 20, t0 becomes 0.25 and t1 0.75, so a part remains.
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

RedactArea grown(const RedactArea& area, float by) {
  // `hit` stays false in the result, so a grown hit's area is tested as a drawn mark.
  return {area.left - by, area.bottom - by, area.right + by, area.top + by};
}

Box transformed_box(const Box& box, const pdfium::FS_MATRIX& m) {
  const double xs[2] = {box.left, box.right}, ys[2] = {box.bottom, box.top};
  double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
  // All four corners are needed: a quarter turn (x, y) to (-y, x) carries 0..10 by 0..20 to -20..0
  // by 0..10.
  for (double x : xs) {
    for (double y : ys) {
      const double X = m.a * x + m.c * y + m.e, Y = m.b * x + m.d * y + m.f;
      l = std::min(l, X);
      r = std::max(r, X);
      b = std::min(b, Y);
      t = std::max(t, Y);
    }
  }
  return {static_cast<float>(l), static_cast<float>(b), static_cast<float>(r), static_cast<float>(t)};
}

bool near_any(const Box& box, const std::vector<RedactArea>& areas, float reach) {
  // Asked as "not far from every area" because comparisons with NaN are false, which makes an
  // unmeasured box near. Without areas the answer is false.
  return !std::all_of(areas.begin(), areas.end(), [&](const RedactArea& a) {
    return box.left - reach > a.right || box.right + reach < a.left || box.bottom - reach > a.top ||
           box.top + reach < a.bottom;
  });
}

std::optional<Box> object_bounds(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object) {
  const int kind = api.FPDFPageObj_GetType(object);
  if (kind == pdfium::FPDF_PAGEOBJ_TEXT || kind == pdfium::FPDF_PAGEOBJ_IMAGE) {
    pdfium::FS_QUADPOINTSF q{};
    if (!api.FPDFPageObj_GetRotatedBounds(object, &q)) return std::nullopt;
    return Box{std::min({q.x1, q.x2, q.x3, q.x4}), std::min({q.y1, q.y2, q.y3, q.y4}),
               std::max({q.x1, q.x2, q.x3, q.x4}), std::max({q.y1, q.y2, q.y3, q.y4})};
  }
  Box b;
  if (!api.FPDFPageObj_GetBounds(object, &b.left, &b.bottom, &b.right, &b.top)) return std::nullopt;
  return b;
}

std::optional<Box> char_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  const std::optional<text::BoxF> placed = search::placed_char_box(api, text_page, index);
  if (!placed) return std::nullopt;
  return Box{placed->left, placed->bottom, placed->right, placed->top};
}

std::vector<std::optional<Box>> char_boxes(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page) {
  // PDFium reports failure as a negative count, which would become a huge size in the reserve.
  const int count = std::max(0, api.FPDFText_CountChars(text_page));
  std::vector<std::optional<Box>> boxes;
  boxes.reserve(static_cast<std::size_t>(count));
  // A character without a box keeps an empty entry, so that positions stay equal to PDFium's
  // character indices.
  for (int i = 0; i < count; ++i) boxes.push_back(char_box(api, text_page, i));
  return boxes;
}

}  // namespace folvane::redact
