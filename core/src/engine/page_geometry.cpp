#include "engine/page_geometry.h"

#include <algorithm>
#include <cmath>

namespace folvane::engine {
namespace {

float fraction_of(double v, double size) { return size == 0 ? 0.0f : static_cast<float>(v / size); }

}  // namespace

DisplayPoint Affine::apply(PagePoint p) const {
  return DisplayPoint{static_cast<float>(a * p.x + c * p.y + e), static_cast<float>(b * p.x + d * p.y + f)};
}

PageBox normalised_box(float left, float bottom, float right, float top) {
  return PageBox{std::min(left, right), std::min(bottom, top), std::max(left, right) - std::min(left, right),
                 std::max(bottom, top) - std::min(bottom, top)};
}

int quarter_turns(int rotation) { return rotation >= 0 && rotation <= 3 ? rotation : 0; }

PageFrame::PageFrame(PageBox box, int rotation) : box_(box), turns_(quarter_turns(rotation)) {}

float PageFrame::display_width() const { return turns_ % 2 ? box_.height : box_.width; }
float PageFrame::display_height() const { return turns_ % 2 ? box_.width : box_.height; }

// u, v: offsets from the top-left corner of the unrotated page (v downwards);
// a clockwise turn then carries them into the displayed frame.
Affine PageFrame::display_matrix() const {
  const double x = box_.x, y = box_.y, w = box_.width, h = box_.height;
  switch (turns_) {
    case 1: return Affine{0, 1, 1, 0, -y, -x};                // (h - v, u)
    case 2: return Affine{-1, 0, 0, 1, x + w, -y};            // (w - u, h - v)
    case 3: return Affine{0, -1, -1, 0, y + h, x + w};        // (v, w - u)
    default: return Affine{1, 0, 0, -1, -x, y + h};           // (u, v)
  }
}

DisplayPoint PageFrame::to_display(PagePoint p) const { return display_matrix().apply(p); }

PagePoint PageFrame::from_display(DisplayPoint p) const {
  const double x = box_.x, y = box_.y, w = box_.width, h = box_.height;
  double u = p.x, v = p.y;  // turns 0
  switch (turns_) {
    case 1: u = p.y, v = h - p.x; break;
    case 2: u = w - p.x, v = h - p.y; break;
    case 3: u = w - p.y, v = p.x; break;
    default: break;
  }
  return PagePoint{static_cast<float>(x + u), static_cast<float>(y + h - v)};
}

PagePoint PageFrame::to_point(Fraction f) const {
  return from_display(DisplayPoint{static_cast<float>(static_cast<double>(f.x) * display_width()),
                                   static_cast<float>(static_cast<double>(f.y) * display_height())});
}

Fraction PageFrame::to_fraction(PagePoint p) const {
  const DisplayPoint d = to_display(p);
  return Fraction{fraction_of(d.x, display_width()), fraction_of(d.y, display_height())};
}

PageRect PageFrame::to_points(const bridge::PdfNormRect& r) const {
  const PagePoint a = to_point(Fraction{r.x, r.y});
  const PagePoint b = to_point(Fraction{r.x + r.w, r.y + r.h});
  return PageRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bridge::PdfNormRect PageFrame::to_fractions(const PageRect& r) const {
  const Fraction a = to_fraction(PagePoint{r.x0, r.y0});
  const Fraction b = to_fraction(PagePoint{r.x1, r.y1});
  const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return bridge::PdfNormRect{x, y, std::max(a.x, b.x) - x, std::max(a.y, b.y) - y};
}

bool writable_number(double v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0; }

PageBox page_box(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page) {
  float left = 0, bottom = 0, right = 0, top = 0;
  // A crop or media box without area is passed over, as PDFium passes it
  // over when it lays the page out: in the media box for such a crop box,
  // in a box of its own for such a media box.
  const auto with_area = [](const PageBox& box) { return box.width > 0 && box.height > 0; };
  if (api.FPDFPage_GetCropBox(page, &left, &bottom, &right, &top)) {
    const PageBox box = normalised_box(left, bottom, right, top);
    if (with_area(box)) return box;
  }
  if (api.FPDFPage_GetMediaBox(page, &left, &bottom, &right, &top)) {
    const PageBox box = normalised_box(left, bottom, right, top);
    if (with_area(box)) return box;
  }
  // Boxes the page inherits from the page tree are not the page's own, so
  // the two calls above miss them. PDFium lays the page out in its bounding
  // box (crop box within media box, inherited ones included), unrotated; its
  // page width and height are that box turned by /Rotate, so they serve only
  // as a last resort, turned back.
  if (pdfium::FS_RECTF r; api.FPDF_GetPageBoundingBox(page, &r)) return normalised_box(r.left, r.bottom, r.right, r.top);
  const float width = api.FPDF_GetPageWidthF(page), height = api.FPDF_GetPageHeightF(page);
  if (quarter_turns(api.FPDFPage_GetRotation(page)) % 2) return normalised_box(0, 0, height, width);
  return normalised_box(0, 0, width, height);
}

PageFrame page_frame(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page) {
  return PageFrame(page_box(api, page), api.FPDFPage_GetRotation(page));
}

}  // namespace folvane::engine
