/*
 * Converts between user space, the displayed page and fractions of that page. The constructor
 * turns the page box once, and the conversions to and from fractions work against that turned box.
 * Points, matrices and boxes therefore have to go through to_display before their fractions are
 * taken, and a point from from_fractions needs to_user to get back to user space.
 */
#include "text/display_frame.h"

#include <algorithm>
#include <cmath>

namespace folvane::text {

namespace {

// Clockwise turn of a vector by `turns` quarter turns.
PointF turn(PointF p, int turns) {
  switch (turns) {
    case 1: return {p.y, -p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {-p.y, p.x};
    default: return p;
  }
}

}  // namespace

BoxF bounding_box(const Quad& q) {
  BoxF b{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const PointF& p : q) {
    b.left = std::min(b.left, p.x);
    b.right = std::max(b.right, p.x);
    b.bottom = std::min(b.bottom, p.y);
    b.top = std::max(b.top, p.y);
  }
  return b;
}

// An upright box at 0, 0 of 600 by 800 turned once becomes left 0, bottom -600, width 800, height
// 600. The box may thus lie at negative coordinates, which is why the fractions subtract left and
// bottom.
DisplayFrame::DisplayFrame(PageBox user_box, int quarter_turns)
    : turns_(quarter_turns >= 0 && quarter_turns <= 3 ? quarter_turns : 0) {
  // The turned box, its width and height taken over unrounded.
  const float l = user_box.left, b = user_box.bottom, w = user_box.width, h = user_box.height;
  switch (turns_) {
    case 1: box_ = {b, -(l + w), h, w}; break;
    case 2: box_ = {-(l + w), -(b + h), w, h}; break;
    case 3: box_ = {-(b + h), l, h, w}; break;
    default: box_ = user_box; break;
  }
}

PointF DisplayFrame::to_display(PointF user) const { return turn(user, turns_); }

// Completes the full circle: one turn is undone by three, and the remainder maps 4 back to 0 for
// an unturned page.
PointF DisplayFrame::to_user(PointF displayed) const { return turn(displayed, (4 - turns_) % 4); }

Matrix DisplayFrame::to_display(const Matrix& m) const {
  const PointF x_axis = turn({m.a, m.b}, turns_);
  const PointF y_axis = turn({m.c, m.d}, turns_);
  // The turn is about the origin, so the translation turns like the two axes and nothing is added.
  const PointF origin = turn({m.e, m.f}, turns_);
  return {x_axis.x, x_axis.y, y_axis.x, y_axis.y, origin.x, origin.y};
}

Quad DisplayFrame::to_display(const Quad& q) const {
  return {to_display(q[0]), to_display(q[1]), to_display(q[2]), to_display(q[3])};
}

BoxF DisplayFrame::to_display(const BoxF& b) const {
  return bounding_box(Quad{to_display(PointF{b.left, b.bottom}), to_display(PointF{b.right, b.top}),
                           to_display(PointF{b.left, b.top}), to_display(PointF{b.right, b.bottom})});
}

PointF DisplayFrame::from_fractions(float x, float y) const {
  // The y fraction counts from the top, so 0 gives the top edge and 1 the bottom.
  return {x * box_.width + box_.left, (1 - y) * box_.height + box_.bottom};
}

bridge::PdfNormRect DisplayFrame::object_rect(const BoxF& b) const {
  const auto share = [](float length, float of) { return of == 0 ? 0 : length / of; };
  return {fraction_x(b.left), fraction_y(b.top), share(b.right - b.left, box_.width), share(b.top - b.bottom, box_.height)};
}

bridge::PdfNormRect DisplayFrame::norm_rect(const BoxF& b) const {
  const float xl = fraction_x(b.left), xr = fraction_x(b.right);
  // Fractions grow downwards, so yb is the larger for an upright box. On a page 800 high from 0,
  // bottom 700 and top 720 give 0.125 and 0.1: y is 0.1 and the height 0.025.
  const float yb = fraction_y(b.bottom), yt = fraction_y(b.top);
  return {std::min(xl, xr), std::min(yb, yt), std::fabs(xr - xl), std::fabs(yb - yt)};
}

}  // namespace folvane::text
