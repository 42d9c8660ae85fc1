/*
 * Composes and inverts PDF matrices, and tests a possibly slanted glyph box against an upright
 * rectangle. The functions keep no state and work in doubles.
 */
#include "contentcut/cut_geometry.h"

#include <algorithm>
#include <cmath>

namespace folvane::contentcut {

Matrix times(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.b * n.c,        m.a * n.b + m.b * n.d,        m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,        m.e * n.a + m.f * n.c + n.e,  m.e * n.b + m.f * n.d + n.f};
}

std::optional<Matrix> inverse(const Matrix& m) {
  const double det = m.a * m.d - m.b * m.c;
  // The negated comparison with a tiny determinant also keeps the divisions below from blowing up.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  // The translation is negated and carried through the inverted linear part: scale 2 with e = 10
  // gives scale 0.5 with e = -5, so 1 goes to 12 and back to 1.
  return Matrix{a, b, c, d, -(m.e * a + m.f * c), -(m.e * b + m.f * d)};
}

bool glyph_meets(const GlyphBox& g, const Rect& rect) {
  // Separating axes: the rectangle's two and the parallelogram's two normals.
  constexpr double kSlack = 1e-3;
  const double px[4] = {g.x, g.x + g.wx, g.x + g.wx + g.hx, g.x + g.hx};
  const double py[4] = {g.y, g.y + g.wy, g.y + g.wy + g.hy, g.y + g.hy};
  const double ax[4] = {rect.left, rect.right, rect.right, rect.left};
  const double ay[4] = {rect.bottom, rect.bottom, rect.top, rect.top};
  const double axes[4][2] = {{1, 0}, {0, 1}, {-g.wy, g.wx}, {-g.hy, g.hx}};
  for (const auto& axis : axes) {
    const double len = std::hypot(axis[0], axis[1]);
    // An edge of zero length has no normal, and dividing by its length would give NaN.
    if (len == 0) continue;
    double pmin = INFINITY, pmax = -INFINITY, amin = INFINITY, amax = -INFINITY;
    for (int i = 0; i < 4; ++i) {
      // Dividing by the axis length keeps kSlack a distance in user space, whatever the edge's
      // length.
      const double p = (px[i] * axis[0] + py[i] * axis[1]) / len;
      const double a = (ax[i] * axis[0] + ay[i] * axis[1]) / len;
      pmin = std::min(pmin, p);
      pmax = std::max(pmax, p);
      amin = std::min(amin, a);
      amax = std::max(amax, a);
    }
    // One axis without enough overlap proves the shapes apart; spans 0 to 10 and 10 to 20 only
    // touch, so they do not meet.
    if (std::min(pmax, amax) - std::max(pmin, amin) <= kSlack) return false;
  }
  return true;
}

}  // namespace folvane::contentcut
