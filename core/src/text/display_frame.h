// The page as the user sees it. PDFium reports positions in the page's user
// space, before the page's /Rotate is applied; the application's fractions
// are of the displayed page. Every text rule measures on the displayed page:
// positions, matrices and boxes are first turned by the page rotation (a
// rotation about the origin, so lengths stay as they are), then converted
// with the displayed page box. On an unrotated page the displayed frame is
// user space itself.
#pragma once

#include <array>

#include "folvane/bridge/records.h"

namespace folvane::text {

struct PointF {
  float x = 0, y = 0;
};

// A PDF transformation: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// Four corners of a possibly turned box.
using Quad = std::array<PointF, 4>;

// An axis-aligned box, y upwards, left ≤ right and bottom ≤ top.
struct BoxF {
  float left = 0, bottom = 0, right = 0, top = 0;
};

// Left, bottom, width and height in points; width and height not negative.
struct PageBox {
  float left = 0, bottom = 0, width = 0, height = 0;
};

class DisplayFrame {
 public:
  // `quarter_turns` is the page's clockwise /Rotate in quarter turns as
  // PDFium reports it; values outside 0..3 count as 0.
  DisplayFrame(PageBox user_box, int quarter_turns);

  int quarter_turns() const { return turns_; }
  // The page box in displayed points.
  const PageBox& box() const { return box_; }

  PointF to_display(PointF user) const;
  PointF to_user(PointF displayed) const;
  Matrix to_display(const Matrix& user) const;
  Quad to_display(const Quad& user) const;
  // The box around the turned corners of a user-space box.
  BoxF to_display(const BoxF& user) const;

  // A displayed point in fractions of the displayed page, top-left origin;
  // 0 across a page box of no width or height.
  float fraction_x(float x) const { return box_.width == 0 ? 0 : (x - box_.left) / box_.width; }
  float fraction_y(float y) const { return box_.height == 0 ? 0 : 1 - (y - box_.bottom) / box_.height; }
  // The displayed point at fractions (x, y) of the displayed page.
  PointF from_fractions(float x, float y) const;
  // A displayed box in page fractions as the text objects' boxes are given:
  // x and y of its top-left corner, width and height divided by the page's.
  bridge::PdfNormRect object_rect(const BoxF& displayed) const;
  // A displayed box in page fractions as character boxes are given: x and y the smaller fractions, width
  // and height the absolute differences.
  bridge::PdfNormRect norm_rect(const BoxF& displayed) const;

 private:
  int turns_;
  PageBox box_;
};

// The box around four corners.
BoxF bounding_box(const Quad& q);

}  // namespace folvane::text
