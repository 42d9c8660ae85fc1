// The geometry the content cut works in: PDF matrices, the rectangles a
// cut is made against, and a glyph's box.
#pragma once

#include <optional>

namespace folvane::contentcut {

// A PDF matrix [a b c d e f]; points are row vectors: p' = p × M.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// First m, then n.
Matrix times(const Matrix& m, const Matrix& n);

inline Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

// The matrix that undoes m; none when m flattens the plane.
std::optional<Matrix> inverse(const Matrix& m);

// left <= right, bottom <= top, in user space with y upwards.
struct Rect {
  float left = 0, bottom = 0, right = 0, top = 0;
};

// The same in full precision, for what the content's numbers place.
struct Bounds {
  double left = 0, bottom = 0, right = 0, top = 0;
};

// A glyph's box in user space: the parallelogram of its advance width and
// the font's height, as its origin and two edge vectors.
struct GlyphBox {
  double x = 0, y = 0;    // origin at the font's descent
  double wx = 0, wy = 0;  // along the advance
  double hx = 0, hy = 0;  // from descent to ascent
};

// Whether the glyph box and the rectangle share a part of positive size.
bool glyph_meets(const GlyphBox& glyph, const Rect& rect);

}  // namespace folvane::contentcut
