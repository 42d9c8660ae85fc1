// Which treatment each object of a page gets.
#include <cmath>

#include "redact/hit_rule.h"
#include "redact/redact_page.h"

namespace folvane::redact {
namespace {

using pdfium::Pdfium;
using CharsByObject = std::unordered_map<pdfium::FPDF_PAGEOBJECT, std::vector<int>>;

struct Point {
  double x = 0, y = 0;
};

Point through(const pdfium::FS_MATRIX& m, float x, float y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

bool meets_any(Point a, Point b, const std::vector<RedactArea>& areas) {
  for (const RedactArea& area : areas) {
    if (segment_meets(a.x, a.y, b.x, b.y, area)) return true;
  }
  return false;
}

// Whether the path's drawing meets an area: a line segment (the closing one
// too) crossing or touching it, or a curve whose control points' box does.
// A stroke meets areas grown by half its width; a fill that only surrounds
// an area does not meet it.
bool path_meets(const Pdfium& api, pdfium::FPDF_PAGEOBJECT path, const pdfium::FS_MATRIX& m,
                const std::vector<RedactArea>& given) {
  std::vector<RedactArea> areas = given;
  int fill_mode = 0;
  pdfium::FPDF_BOOL stroke = 0;
  float width = 0;
  if (api.FPDFPath_GetDrawMode(path, &fill_mode, &stroke) && stroke && api.FPDFPageObj_GetStrokeWidth(path, &width)) {
    const double scale = std::sqrt(std::fabs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c));
    const float half = static_cast<float>(std::max(width, 1.0f) * std::max(scale, 1e-6) / 2);
    for (RedactArea& a : areas) a = grown(a, half);
  }
  const int count = api.FPDFPath_CountSegments(path);
  if (count < 0) return true;
  Point current, start;
  bool have_current = false;
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PATHSEGMENT segment = api.FPDFPath_GetPathSegment(path, i);
    float x = 0, y = 0;
    if (!segment || !api.FPDFPathSegment_GetPoint(segment, &x, &y)) x = y = 0;
    const Point p = through(m, x, y);
    const int type = segment ? api.FPDFPathSegment_GetType(segment) : pdfium::FPDF_SEGMENT_LINETO;
    if (type == pdfium::FPDF_SEGMENT_MOVETO || !have_current) {
      start = p;
      // A lone point still marks where the path draws.
      if (meets_any(p, p, areas)) return true;
    } else if (type == pdfium::FPDF_SEGMENT_BEZIERTO && i + 2 < count) {
      // The curve lies inside the box of its control points.
      Point pts[4] = {current, p, {}, {}};
      for (int k = 1; k <= 2; ++k) {
        pdfium::FPDF_PATHSEGMENT next = api.FPDFPath_GetPathSegment(path, i + k);
        float nx = 0, ny = 0;
        if (!next || !api.FPDFPathSegment_GetPoint(next, &nx, &ny)) nx = ny = 0;
        pts[k + 1] = through(m, nx, ny);
      }
      double l = pts[0].x, r = l, b = pts[0].y, t = b;
      for (const Point& q : pts) {
        l = std::min(l, q.x);
        r = std::max(r, q.x);
        b = std::min(b, q.y);
        t = std::max(t, q.y);
      }
      const Box hull{static_cast<float>(l), static_cast<float>(b), static_cast<float>(r), static_cast<float>(t)};
      for (const RedactArea& a : areas) {
        if (hull.left <= a.right && hull.right >= a.left && hull.bottom <= a.top && hull.top >= a.bottom) return true;
      }
      i += 2;
      pdfium::FPDF_PATHSEGMENT last = api.FPDFPath_GetPathSegment(path, i);
      current = pts[3];
      have_current = true;
      if (last && api.FPDFPathSegment_GetClose(last) && meets_any(current, start, areas)) return true;
      continue;
    } else if (meets_any(current, p, areas)) {
      return true;
    }
    current = p;
    have_current = true;
    if (segment && api.FPDFPathSegment_GetClose(segment) && meets_any(current, start, areas)) return true;
  }
  return false;
}

// The areas as they meet drawings: a hit's area covers its line's loose
// boxes and a pixel more, and a drawing that reaches no further than a point
// into it (the rule or box around the line) is not under its word; the
// black box over the area covers that edge. Other areas as they are.
std::vector<RedactArea> drawing_areas(const std::vector<RedactArea>& areas) {
  constexpr float kHitEdge = 1;
  std::vector<RedactArea> out;
  for (const RedactArea& a : areas) {
    if (!a.hit) {
      out.push_back(a);
    } else if (a.right - a.left > 2 * kHitEdge && a.top - a.bottom > 2 * kHitEdge) {
      out.push_back(grown(a, -kHitEdge));
    }
  }
  return out;
}

// First m, then n.
pdfium::FS_MATRIX then(const pdfium::FS_MATRIX& m, const pdfium::FS_MATRIX& n) {
  return {m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,       m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

// Deeper than PDFium nests forms (it stops at forty levels): a form that
// draws itself is nested as deep as PDFium goes, the same objects at each
// level, and is weighed as any other; the cut in the content stream drops
// its draw within itself.
constexpr int kDeepestForm = 64;

// Whether a form draws something under an area that the cut in the content
// stream does not take care of (`in_stream`; with none, anything under an
// area counts). `outer` carries the form's space to the page's. Each child is
// measured as a top-level object is: a path by its segments, text by its
// characters' boxes, anything else by its box.
bool form_meets(const Pdfium& api, pdfium::FPDF_PAGEOBJECT form, const pdfium::FS_MATRIX& outer,
                const CharsByObject& chars, pdfium::FPDF_TEXTPAGE text_page, const std::vector<RedactArea>& areas,
                const InStream& in_stream, int nesting = 0) {
  pdfium::FS_MATRIX own{1, 0, 0, 1, 0, 0};
  if (nesting > kDeepestForm || !api.FPDFPageObj_GetMatrix(form, &own)) return true;
  const pdfium::FS_MATRIX m = then(own, outer);
  const int count = api.FPDFFormObj_CountObjects(form);
  if (count < 0) return true;
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PAGEOBJECT child = api.FPDFFormObj_GetObject(form, static_cast<unsigned long>(i));
    if (!child) return true;
    const int type = api.FPDFPageObj_GetType(child);
    if (type == pdfium::FPDF_PAGEOBJ_FORM) {
      if (form_meets(api, child, m, chars, text_page, areas, in_stream, nesting + 1)) return true;
      continue;
    }
    if (in_stream && in_stream(child)) continue;
    const std::optional<Box> bounds = object_bounds(api, child);
    if (!bounds) return true;
    if (!overlaps_any(transformed_box(*bounds, m), areas)) continue;
    if (type == pdfium::FPDF_PAGEOBJ_PATH) {
      pdfium::FS_MATRIX path{};
      if (!api.FPDFPageObj_GetMatrix(child, &path) || path_meets(api, child, then(path, m), drawing_areas(areas))) {
        return true;
      }
      continue;
    }
    if (type == pdfium::FPDF_PAGEOBJ_TEXT) {
      const auto found = chars.find(child);
      if (found == chars.end() || found->second.empty() || cut_text(api, text_page, found->second, areas).covered) {
        return true;
      }
      continue;
    }
    return true;
  }
  return false;
}

// An image whose picture has transparency (a soft mask or mask): its bitmap
// comes without it, so it is pictured instead of blackened.
bool has_mask(const Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_PAGE page,
              pdfium::FPDF_PAGEOBJECT image) {
  if (api.FPDFPageObj_HasTransparency(image)) return true;
  pdfium::ScopedBitmap rendered(api, api.FPDFImageObj_GetRenderedBitmap(document, page, image));
  if (!rendered || api.FPDFBitmap_GetFormat(rendered.get()) != pdfium::FPDFBitmap_BGRA) return false;
  const int w = api.FPDFBitmap_GetWidth(rendered.get()), h = api.FPDFBitmap_GetHeight(rendered.get());
  const int stride = api.FPDFBitmap_GetStride(rendered.get());
  const auto* buffer = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(rendered.get()));
  if (!buffer) return false;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (buffer[static_cast<std::size_t>(y) * stride + x * 4 + 3] != 255) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<RedactWork> plan_redaction(const Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_PAGE page,
                                       pdfium::FPDF_TEXTPAGE text_page, const std::vector<RedactArea>& areas,
                                       const InStream& in_stream) {
  using Action = RedactWork::Action;
  std::vector<RedactWork> plan;
  const auto chars = chars_by_object(api, text_page);
  const std::vector<RedactArea> drawn = drawn_areas(areas);
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object) continue;
    const std::optional<Box> bounds = object_bounds(api, object);
    if (!bounds || !overlaps_any(*bounds, areas)) continue;
    const auto index = static_cast<std::uint32_t>(i);
    // Text inside a hit's area loses only the hit's characters (cut_text).
    const bool text = api.FPDFPageObj_GetType(object) == pdfium::FPDF_PAGEOBJ_TEXT;
    if (contained_in_any(*bounds, text ? drawn : areas)) {
      plan.push_back({index, Action::Remove, {}});
      continue;
    }
    switch (api.FPDFPageObj_GetType(object)) {
      case pdfium::FPDF_PAGEOBJ_TEXT: {
        const auto found = chars.find(object);
        if (found == chars.end() || found->second.empty()) {
          // A text object the text page left out (a repeat drawn for bold):
          // nothing tells which of its characters are covered.
          plan.push_back({index, Action::Rasterise, {}});
          break;
        }
        TextCut cut = cut_text(api, text_page, found->second, areas);
        if (cut.covered) plan.push_back({index, Action::ReplaceText, std::move(cut.runs)});
        break;
      }
      case pdfium::FPDF_PAGEOBJ_PATH: {
        pdfium::FS_MATRIX m{};
        if (!api.FPDFPageObj_GetMatrix(object, &m) || path_meets(api, object, m, drawing_areas(areas))) {
          plan.push_back({index, Action::Rasterise, {}});
        }
        break;
      }
      case pdfium::FPDF_PAGEOBJ_IMAGE:
        plan.push_back({index, has_mask(api, document, page, object) ? Action::Rasterise : Action::BlackenImage, {}});
        break;
      case pdfium::FPDF_PAGEOBJ_SHADING:
        break;
      case pdfium::FPDF_PAGEOBJ_FORM:
        if (form_meets(api, object, {1, 0, 0, 1, 0, 0}, chars, text_page, areas, in_stream)) {
          plan.push_back({index, Action::Rasterise, {}});
        }
        break;
      default:
        plan.push_back({index, Action::Rasterise, {}});
        break;
    }
  }
  return plan;
}

}  // namespace folvane::redact
