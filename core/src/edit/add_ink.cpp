/*
 * Draws freehand strokes on a page in two passes. The first maps the points of each non-empty
 * stroke to page coordinates and checks them; the second turns each kept stroke into a path object
 * and hands it to the page. An empty stroke is skipped, so a request with nothing but empty
 * strokes succeeds and leaves the page unmarked.
 */
#include "edit/add_ink.h"

#include "engine/page_geometry.h"
#include "engine/pdfium_failure.h"

namespace folvane::edit {
namespace {

using engine::PagePoint;

// One stroke as a path object, not yet on the page.
engine::Result<pdfium::ScopedPageObject> stroke_path(const pdfium::Pdfium& api, const std::vector<PagePoint>& p,
                                                    Rgba8 colour, float line_width) {
  // `p` must hold at least one point, which the caller ensures by dropping empty strokes.
  pdfium::ScopedPageObject path(api, api.FPDFPageObj_CreateNewPath(p[0].x, p[0].y));
  // The chain stops at the first call that fails, so a null path is never passed on. Fill mode
  // none keeps the area a curved stroke encloses from being painted.
  bool ok = path && api.FPDFPath_MoveTo(path.get(), p[0].x, p[0].y) &&
            api.FPDFPageObj_SetStrokeColor(path.get(), colour.r, colour.g, colour.b, colour.a) &&
            api.FPDFPageObj_SetStrokeWidth(path.get(), line_width) &&
            api.FPDFPath_SetDrawMode(path.get(), pdfium::FPDF_FILLMODE_NONE, true) &&
            api.FPDFPageObj_SetLineCap(path.get(), pdfium::FPDF_LINECAP_ROUND) &&
            api.FPDFPageObj_SetLineJoin(path.get(), pdfium::FPDF_LINEJOIN_ROUND);
  std::vector<InkPoint> points;
  points.reserve(p.size());
  for (const PagePoint& q : p) points.push_back(InkPoint{q.x, q.y});
  for (const InkSegment& s : smoothed_segments(points)) {
    if (!ok) break;
    ok = s.curve ? api.FPDFPath_BezierTo(path.get(), s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y)
                 : api.FPDFPath_LineTo(path.get(), s.to.x, s.to.y);
  }
  if (!ok) return engine::engine_error_from_pdfium("inktlijn kan niet worden getekend");
  return path;
}

}  // namespace

engine::Result<bridge::Unit> add_ink(const pdfium::Pdfium& api, engine::EngineDoc& doc, const InkRequest& r) {
  auto page = engine::doc_page(api, doc, r.page);
  if (!page) return page.error();
  const engine::PageFrame frame = engine::page_frame(api, page.value().get());
  // The second argument is the box's displayed width: 0.5 of a page 600 wide gives 300.
  const float line_width = ink_line_width(r.width, r.rect.w * frame.display_width());

  // Every stroke in page coordinates, checked before the first is drawn: a
  // refusal leaves the page as it was.
  std::vector<std::vector<PagePoint>> strokes;
  strokes.reserve(r.strokes.size());
  for (const std::vector<InkPoint>& stroke : r.strokes) {
    if (stroke.empty()) continue;
    // Tested after the empty check, so an unwritable width refuses the request only when there is
    // something to draw.
    if (!engine::writable_number(line_width)) return engine::EngineError::pdf(engine::kInvalidPosition);
    std::vector<PagePoint>& points = strokes.emplace_back();
    points.reserve(stroke.size());
    for (const InkPoint& q : stroke) {
      // From box fraction to page fraction: with `rect.x` 0.2 and `rect.w` 0.5, a `q.x` of 0.5
      // lands at 0.45.
      const PagePoint p = frame.to_point(engine::Fraction{r.rect.x + q.x * r.rect.w, r.rect.y + q.y * r.rect.h});
      if (!engine::writable_number(p.x) || !engine::writable_number(p.y)) {
        return engine::EngineError::pdf(engine::kInvalidPosition);
      }
      points.push_back(p);
    }
  }
  for (const std::vector<PagePoint>& points : strokes) {
    auto path = stroke_path(api, points, r.colour, line_width);
    if (!path) return path.error();
    // The page owns the object once inserted, hence `release()`; keeping it in the scoped holder
    // would free it twice.
    api.FPDFPage_InsertObject(page.value().get(), path.value().release());
    page.value().mark_changed();
  }
  return bridge::Unit{};
}

}  // namespace folvane::edit
