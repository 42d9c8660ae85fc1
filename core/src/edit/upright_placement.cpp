#include "edit/upright_placement.h"

namespace folvane::edit {

using engine::Affine;
using engine::DisplayPoint;
using engine::PagePoint;

Affine upright_matrix(const engine::PageFrame& frame, DisplayPoint origin) {
  // The display matrix D is a quarter-turn rotation with a mirror in y; its
  // inverse is its transpose. The object's frame must satisfy D · M =
  // (1, 0, 0, −1): M = Dᵀ · (1, 0, 0, −1).
  const Affine d = frame.display_matrix();
  const PagePoint at = frame.from_display(origin);
  return Affine{d.a, d.c, -d.b, -d.d, at.x, at.y};
}

Affine image_matrix(const engine::PageFrame& frame, const bridge::PdfNormRect& rect) {
  const float w = frame.display_width(), h = frame.display_height();
  const auto c = displayed_corners(frame, rect.x * w, rect.y * h, (rect.x + rect.w) * w, (rect.y + rect.h) * h);
  const PagePoint bl = c[0], tl = c[1], br = c[3];
  return Affine{static_cast<double>(br.x) - bl.x, static_cast<double>(br.y) - bl.y,
                static_cast<double>(tl.x) - bl.x, static_cast<double>(tl.y) - bl.y, bl.x, bl.y};
}

std::array<PagePoint, 4> displayed_corners(const engine::PageFrame& frame, float left, float top, float right,
                                           float bottom) {
  return {frame.from_display(DisplayPoint{left, bottom}), frame.from_display(DisplayPoint{left, top}),
          frame.from_display(DisplayPoint{right, top}), frame.from_display(DisplayPoint{right, bottom})};
}

}  // namespace folvane::edit
