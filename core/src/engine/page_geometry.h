// Where a page's coordinates live, and the one conversion between the
// application's page fractions and PDF points.
//
// The application measures positions as fractions of the page as it is
// shown: origin at the top-left corner, y downwards, in the frame PDFium
// renders, which has the page's /Rotate applied (width and height swap at 90
// and 270 degrees). The PDF measures in user space: points, y upwards, before
// the rotation. Every core operation that takes or returns fractions goes
// through PageFrame, so nothing is rotated twice or not at all.
//
// The functions here are pure except page_box/page_frame, which read a page
// loaded on the engine thread.
#pragma once

#include "folvane/bridge/records.h"
#include "pdfium/pdfium_api.h"

namespace folvane::engine {

// The rectangle a page's coordinates refer to, in user-space points: the
// crop box when the page has one, else the media box (a box without area
// counts as none), else the box PDFium
// lays the page out in (which takes boxes inherited from the page tree);
// x and y are the lower-left corner, width and height never
// negative. Rotation is not applied.
struct PageBox {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PageBox&) const = default;
};

// A point in user space (points, y upwards).
struct PagePoint {
  float x = 0, y = 0;
  bool operator==(const PagePoint&) const = default;
};

// A rectangle in user space with x0 <= x1 and y0 <= y1.
struct PageRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const PageRect&) const = default;
};

// A point in the displayed frame: points from the top-left corner of the
// page as shown, y downwards.
struct DisplayPoint {
  float x = 0, y = 0;
  bool operator==(const DisplayPoint&) const = default;
};

// A point as fractions of the displayed page (0..1 from the top-left).
struct Fraction {
  float x = 0, y = 0;
  bool operator==(const Fraction&) const = default;
};

// x' = a x + c y + e, y' = b x + d y + f (the PDF matrix convention).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  DisplayPoint apply(PagePoint p) const;
};

// The box from two corners in any order; a box of zero width or height stays.
PageBox normalised_box(float left, float bottom, float right, float top);

// The page's rotation in quarter turns clockwise: FPDFPage_GetRotation's
// value, with anything outside 0 to 3 counting as 0.
int quarter_turns(int rotation);

// The page box and rotation of one page, and the conversions over them.
class PageFrame {
 public:
  PageFrame(PageBox box, int rotation);

  const PageBox& box() const { return box_; }
  int rotation() const { return turns_; }
  // The size of the page as shown, in points.
  float display_width() const;
  float display_height() const;

  DisplayPoint to_display(PagePoint p) const;
  PagePoint from_display(DisplayPoint p) const;
  // The map to_display as a matrix, for carrying object matrices, quads and
  // character boxes into the displayed frame.
  Affine display_matrix() const;

  PagePoint to_point(Fraction f) const;
  Fraction to_fraction(PagePoint p) const;
  // A fraction rectangle to user space, and back; each result is normalised.
  PageRect to_points(const bridge::PdfNormRect& r) const;
  bridge::PdfNormRect to_fractions(const PageRect& r) const;

 private:
  PageBox box_;
  int turns_;
};

// Whether a user-space value (a coordinate, a size, a line width) can be
// written into the file: finite and below 2^31 in magnitude. PDFium writes
// larger numbers in full without a decimal point, as integers beyond what
// PDF readers take, an infinity as the largest float, and the form-field
// writer an infinity as no number at all: the file would break. Edits whose
// values leave this range are refused with kInvalidPosition.
bool writable_number(double v);
inline constexpr const char* kInvalidPosition = "ongeldige positie of maat";

// page_box of a loaded page.
PageBox page_box(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page);
// page_box and FPDFPage_GetRotation of a loaded page.
PageFrame page_frame(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page);

}  // namespace folvane::engine
