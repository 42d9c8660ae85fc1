// Bridge bodies that write into an open document: text, ink, images, the
// page order and form fields. Each checks the document's lock, brings its arguments into the
// job's form and runs the job on the engine thread.
#include <cmath>
#include <initializer_list>

#include "bridge/bodies.h"
#include "edit/add_image.h"
#include "edit/add_ink.h"
#include "edit/add_text.h"
#include "edit/reorder_pages.h"
#include "forms/add_form_fields.h"
#include "engine/engine_requests.h"
#include "engine/page_tree_check.h"
#include "lock/lock_registry.h"

namespace folvane::api {
namespace {

// Positions and sizes must be numbers: a NaN or an infinity would end up in
// the page's content stream and break the file.
bool all_finite(std::initializer_list<float> values) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

bool rect_finite(const PdfNormRect& r) { return all_finite({r.x, r.y, r.w, r.h}); }

ErrorText invalid_position() { return fail(engine::EngineError::pdf("ongeldige positie of maat").message()); }

// Every job here changes or moves pages: a page tree that loops is refused
// before any page is touched.
template <class Job>
Outcome<Unit> run_on_document(u32 doc, Job job) {
  return engine::to_outcome(engine::with_document(
      doc, [job = std::move(job)](engine::EngineDoc& d, const engine::Pdfium& api) -> engine::Result<Unit> {
        if (auto loop = engine::page_tree_loop(api, d)) return *loop;
        return job(d, api);
      }));
}

}  // namespace

Outcome<Unit> pdf_add_text(u32 doc, u32 page, f32 x, f32 y, List<Str> lines, f32 size, f32 baseline, f32 line_height,
                           u32 color, bool bold, bool italic, bool underline, Opt<Str> font_file, Opt<Str> doc_font,
                           Opt<Str> builtin) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  if (!all_finite({x, y, size, baseline, line_height})) return invalid_position();
  edit::TextRequest request{page,  x,    y,         std::move(lines),     size,
                            baseline, line_height, edit::colour_bytes(color), bold, italic,
                            underline, std::move(font_file), std::move(doc_font), std::move(builtin)};
  return run_on_document(doc, [request = std::move(request)](engine::EngineDoc& d, const engine::Pdfium& api) {
    return edit::add_text(api, d, request);
  });
}

Outcome<Unit> pdf_add_ink(u32 doc, u32 page, PdfNormRect rect, List<PdfInkStroke> strokes, u32 color, f32 width) {
  // Ink is how signatures are drawn: a document locked for signing takes it.
  if (auto refused = lock::lock_guard(doc, false)) return fail(refused->message());
  if (!rect_finite(rect) || !all_finite({width})) return invalid_position();
  edit::InkRequest request{page, rect, {}, edit::colour_bytes(color), width};
  request.strokes.reserve(strokes.size());
  for (const PdfInkStroke& stroke : strokes) {
    for (float v : stroke.points) {
      if (!std::isfinite(v)) return invalid_position();
    }
    request.strokes.push_back(edit::stroke_points(stroke));
  }
  return run_on_document(doc, [request = std::move(request)](engine::EngineDoc& d, const engine::Pdfium& api) {
    return edit::add_ink(api, d, request);
  });
}

Outcome<Unit> pdf_add_image(u32 doc, u32 page, Bytes rgba, u32 width, u32 height, PdfNormRect rect) {
  // Image signatures are placed this way: a document locked for signing
  // takes them.
  if (auto refused = lock::lock_guard(doc, false)) return fail(refused->message());
  if (!rect_finite(rect)) return invalid_position();
  edit::ImageRequest request{page, std::move(rgba), width, height, rect};
  return run_on_document(doc, [request = std::move(request)](engine::EngineDoc& d, const engine::Pdfium& api) {
    return edit::add_image(api, d, request);
  });
}

Outcome<Unit> pdf_reorder_pages(u32 doc, List<u32> order) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  return run_on_document(doc, [order = std::move(order)](engine::EngineDoc& d, const engine::Pdfium& api) {
    return edit::reorder_pages(api, d, order);
  });
}

Outcome<Unit> pdf_add_form_fields(u32 doc, List<PdfNewField> fields) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  std::vector<engine::FieldRequest> requests;
  requests.reserve(fields.size());
  for (const PdfNewField& f : fields) {
    if (!rect_finite(f.rect)) return invalid_position();
    const std::uint8_t kind = f.kind == PdfFieldKind::text ? 2 : f.checked ? 1 : 0;
    requests.push_back(engine::FieldRequest{f.page, f.rect.x, f.rect.y, f.rect.w, f.rect.h, kind});
  }
  return engine::to_outcome(forms::request_add_form_fields(doc, std::move(requests)));
}

}  // namespace folvane::api
