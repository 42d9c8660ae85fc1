#include "redact/glyph_ink.h"

#include <algorithm>
#include <cmath>

namespace folvane::redact {
namespace {

// How far apart the stream's and PDFium's origins of one glyph may lie.
constexpr double kTolerance = 0.3;

// Whether a glyph's ink lies near enough to an area that the cut's own
// measure of the glyph (its advance and the font's height, about the size
// of its ink) could meet the area: within four times its size, and never
// less than an inch. The ink of glyphs farther away is not kept: the cut's
// measure keeps them too.
bool near_an_area(const Box& box, const std::vector<RedactArea>& areas) {
  return near_any(box, areas, std::max(72.f, 4 * std::max(box.right - box.left, box.top - box.bottom)));
}

}  // namespace

GlyphInk::GlyphInk(std::vector<Glyph> glyphs) : glyphs_(std::move(glyphs)) {
  // Glyphs drawn at one origin (a repeat for bold, text drawn over and over
  // on one spot) are one entry, covered when any of them is.
  std::sort(glyphs_.begin(), glyphs_.end(),
            [](const Glyph& a, const Glyph& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Glyph> merged;
  for (const Glyph& g : glyphs_) {
    if (!merged.empty() && merged.back().x == g.x && merged.back().y == g.y) {
      merged.back().covered = merged.back().covered || g.covered;
    } else {
      merged.push_back(g);
    }
  }
  glyphs_ = std::move(merged);
  for (const Glyph& g : glyphs_) {
    low_ = std::min(low_, g.y);
    high_ = std::max(high_, g.y);
    if (g.covered) covered_.push_back(g);
  }
}

bool GlyphInk::covered_within(double left, double bottom, double right, double top) const {
  return std::any_of(covered_.begin(), covered_.end(), [&](const Glyph& g) {
    return g.x >= left - kTolerance && g.x <= right + kTolerance && g.y >= bottom - kTolerance &&
           g.y <= top + kTolerance;
  });
}

bool GlyphInk::listed_within(double left, double bottom, double right, double top) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), left - kTolerance,
                             [](const Glyph& g, double x) { return g.x < x; });
  for (; it != glyphs_.end() && it->x <= right + kTolerance; ++it) {
    if (it->y >= bottom - kTolerance && it->y <= top + kTolerance) return true;
  }
  return false;
}

GlyphInk::Verdict GlyphInk::at(double x, double y) const {
  if (glyphs_.empty() || x < glyphs_.front().x - kTolerance || x > glyphs_.back().x + kTolerance ||
      y < low_ - kTolerance || y > high_ + kTolerance) {
    return Verdict::unknown;
  }
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), x - kTolerance,
                             [](const Glyph& g, double v) { return g.x < v; });
  Verdict verdict = Verdict::unknown;
  for (; it != glyphs_.end() && it->x <= x + kTolerance; ++it) {
    if (std::fabs(it->y - y) > kTolerance) continue;
    if (it->covered) return Verdict::covered;
    verdict = Verdict::clear;
  }
  return verdict;
}

bool GlyphInk::taken_out(std::vector<std::pair<double, double>> removed) const {
  std::sort(removed.begin(), removed.end());
  for (const Glyph& g : glyphs_) {
    if (!g.covered) continue;
    auto it = std::lower_bound(removed.begin(), removed.end(), std::pair<double, double>{g.x - kTolerance, -INFINITY});
    bool found = false;
    for (; !found && it != removed.end() && it->first <= g.x + kTolerance; ++it) {
      found = std::fabs(it->second - g.y) <= kTolerance;
    }
    if (!found) return false;
  }
  return true;
}

GlyphInk read_glyph_ink(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                        const std::vector<RedactArea>& areas) {
  return read_glyph_ink(api, text_page, areas, char_boxes(api, text_page));
}

GlyphInk read_glyph_ink(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                        const std::vector<RedactArea>& areas, const std::vector<std::optional<Box>>& boxes) {
  std::vector<GlyphInk::Glyph> glyphs;
  const int count = static_cast<int>(boxes.size());
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    // A generated character (a space or line break PDFium adds) has no
    // glyph in the stream.
    if (api.FPDFText_IsGenerated(text_page, i) == 1 || !api.FPDFText_GetCharOrigin(text_page, i, &x, &y)) continue;
    const std::optional<Box>& box = boxes[static_cast<std::size_t>(i)];
    const bool covered = !box || char_covered(*box, areas);
    if (covered || near_an_area(*box, areas)) glyphs.push_back({x, y, covered});
  }
  return GlyphInk(std::move(glyphs));
}

}  // namespace folvane::redact
