// Hand-built text objects for the text rules: an object's bounding
// quadrilateral is its matrix applied to a box of the given width, from 0.2
// below the baseline to 0.8 above it, in text-space units of the font size.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "text/text_object_facts.h"

namespace folvane::text::test {

inline Matrix translate(float x, float y, float scale = 1) { return {scale, 0, 0, scale, x, y}; }

// A matrix turned counter-clockwise by `degrees` at (x, y).
inline Matrix turned(float degrees, float x, float y) {
  const double r = degrees * std::numbers::pi / 180;
  // Exact at right angles, as a PDF writes them.
  const auto exact = [](double v) { return static_cast<float>(std::fabs(v) < 1e-9 ? 0.0 : v); };
  const float c = exact(std::cos(r)), s = exact(std::sin(r));
  return {c, s, -s, c, x, y};
}

inline PointF apply(const Matrix& m, PointF p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }

// A text object of `font_size` whose text runs `width` points along its
// matrix's x axis.
inline TextObjectFacts text_object(std::uint32_t index, std::string text, Matrix m, float font_size = 10,
                                   float width = 0) {
  if (width == 0) width = 0.5f * font_size * static_cast<float>(text.size());
  TextObjectFacts o;
  o.object_index = index;
  o.text = std::move(text);
  o.matrix = m;
  o.font_size = font_size;
  const float lo = -0.2f * font_size, hi = 0.8f * font_size;
  o.bounds = Quad{apply(m, {0, lo}), apply(m, {width, lo}), apply(m, {width, hi}), apply(m, {0, hi})};
  o.font.base_name = "Helvetica";
  return o;
}

// A line of upright text at (x, baseline) that ends at `right`.
inline TextObjectFacts line_object(std::uint32_t index, std::string text, float x, float baseline, float right,
                                   float size = 10) {
  return text_object(index, std::move(text), translate(x, baseline), size, right - x);
}

}  // namespace folvane::text::test
