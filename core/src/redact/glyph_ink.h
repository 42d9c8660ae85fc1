// The ink of a page's glyphs as PDFium reads them: each character's origin
// and whether the box of its drawn glyph meets an area. The cut in the
// content stream knows a glyph's advance and the font's height only, so
// solid-set lines overlap there; for a glyph at one of these origins the
// ink decides, so that the line above or below a marked one keeps its
// glyphs.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "redact/redact_area.h"

namespace folvane::redact {

class GlyphInk {
 public:
  struct Glyph {
    double x = 0, y = 0;   // origin in page points
    bool covered = false;  // its ink box meets an area
  };
  enum class Verdict : std::uint8_t { unknown, clear, covered };

  GlyphInk() = default;
  explicit GlyphInk(std::vector<Glyph> glyphs);

  // For a glyph drawn with its origin at (x, y): covered when a character
  // there is covered, clear when there are characters and none is, unknown
  // when none lies within a small tolerance.
  Verdict at(double x, double y) const;

  // Whether a covered character's origin lies within the rectangle, or
  // within the small tolerance of `at` around it.
  bool covered_within(double left, double bottom, double right, double top) const;

  // Whether any character PDFium lists near the areas has its origin
  // within the rectangle (or the tolerance of `at` around it).
  bool listed_within(double left, double bottom, double right, double top) const;

  // Whether a glyph was taken out (`removed`: their origins) at every
  // character whose ink is covered.
  bool taken_out(std::vector<std::pair<double, double>> removed) const;

 private:
  std::vector<Glyph> glyphs_;  // by x
  std::vector<Glyph> covered_;  // those covered
  double low_ = INFINITY, high_ = -INFINITY;  // the lowest and highest origin
};

// The text page's characters with their ink boxes (char_box) against the
// areas: every covered one, and the others near an area (those farther
// away the cut keeps by its own measure).
GlyphInk read_glyph_ink(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                        const std::vector<RedactArea>& areas);
// The same with the page's character boxes read before (char_boxes).
GlyphInk read_glyph_ink(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                        const std::vector<RedactArea>& areas, const std::vector<std::optional<Box>>& boxes);

}  // namespace folvane::redact
