/*
 * Adds form fields while the open document stays untouched until the end. The document is saved to
 * bytes and loaded again as a working copy, which gets one uniquely named annotation per field.
 * The copy is saved in turn, and the writer finds the annotations in those bytes by name and makes
 * widgets of them. The bytes it returns are loaded and put in the table under the old handle; an
 * error at an earlier step returns before that replacement.
 */
#include "forms/add_form_fields.h"

#include <chrono>
#include <cstdio>

#include "engine/engine_requests.h"
#include "engine/page_geometry.h"
#include "engine/pdfium_failure.h"
#include "forms/field_placeholder.h"
#include "forms/form_field_writer.h"
#include "pdfium/wide_string.h"
#include "pdfstr/pdf_strings.h"
#include "save/pdfium_save.h"

namespace folvane::forms {
namespace {

using engine::EngineError;
using engine::Result;

// Nanoseconds since 1970 in lower-case hexadecimal; 0 before 1970.
std::string time_stamp() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  char text[32];
  // A negative count would become a huge number in the unsigned cast, so it is clamped to 0. 64
  // bits take at most 16 digits, well within the buffer; 255 gives "ff".
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(ns > 0 ? ns : 0));
  return text;
}

// One Square annotation per field on the working copy, named in its
// /Contents so the writer finds it in the saved bytes.
Result<std::vector<FieldPlaceholder>> place_placeholders(const pdfium::Pdfium& api, const engine::EngineDoc& copy,
                                                         const std::vector<engine::FieldRequest>& fields) {
  // One stamp serves the whole batch; the index added to it below keeps the names within the batch
  // apart.
  const std::string stamp = time_stamp();
  const auto created = pdfium::wide_string(pdfstr::pdf_date_now_utc());
  std::vector<FieldPlaceholder> placeholders;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const engine::FieldRequest& f = fields[i];
    auto page = engine::doc_page(api, copy, f.page);
    if (!page) return page.error();
    const engine::PageFrame frame = engine::page_frame(api, page.value().get());
    const engine::PageRect r = frame.to_points(bridge::PdfNormRect{f.x, f.y, f.width, f.height});
    for (const float v : {r.x0, r.y0, r.x1, r.y1}) {
      if (!engine::writable_number(v)) return EngineError::pdf(engine::kInvalidPosition);
    }
    FieldPlaceholder p{"folvane-field-" + stamp + "-" + std::to_string(i), r.x0, r.y0, r.x1, r.y1,
                       static_cast<FieldKind>(f.kind), frame.rotation()};

    pdfium::ScopedAnnotation annot(api, api.FPDFPage_CreateAnnot(page.value().get(), pdfium::FPDF_ANNOT_SQUARE));
    // FS_RECTF takes left, top, right, bottom, so the larger y comes first.
    const pdfium::FS_RECTF rect{p.x0, p.y1, p.x1, p.y0};
    const auto name = pdfium::wide_string(p.name);
    if (!annot || !api.FPDFAnnot_SetStringValue(annot.get(), "CreationDate", created.data()) ||
        !api.FPDFAnnot_SetRect(annot.get(), &rect) ||
        !api.FPDFAnnot_SetStringValue(annot.get(), "Contents", name.data())) {
      return engine::engine_error_from_pdfium("platshouder van een formulierveld kan niet worden gemaakt");
    }
    placeholders.push_back(std::move(p));
  }
  return placeholders;
}

}  // namespace

Result<bridge::Unit> add_form_fields(const pdfium::Pdfium& api, engine::DocumentTable& table, bridge::u32 doc,
                                     const std::vector<engine::FieldRequest>& fields) {
  engine::EngineDoc* current = table.find(doc);
  if (!current) return EngineError::unknown_document(doc);
  // Any security handler, one of an unknown revision too.
  if (api.FPDF_GetSecurityHandlerRevision(current->document()) != -1) {
    return EngineError::pdf("in een beveiligd document kunnen geen formuliervelden worden gezet");
  }

  // The save takes in the document's present state, so the copy starts from what is open now and
  // not from the file it was once read from.
  auto saved = save::pdfium_save(api, *current);
  if (!saved) return saved.error();
  auto copy = engine::load_document(api, std::move(saved.value()), std::nullopt);
  if (!copy) return copy.error();
  auto placeholders = place_placeholders(api, *copy.value(), fields);
  if (!placeholders) return placeholders.error();
  auto with_placeholders = save::pdfium_save(api, *copy.value());
  if (!with_placeholders) return with_placeholders.error();
  // The writer needs just the saved bytes and the plain values in placeholders, so the copy can go
  // before another document is loaded.
  copy.value().reset();

  auto written = form_field_writer(std::move(with_placeholders.value()), placeholders.value());
  if (!written) return written.error();
  auto loaded = engine::load_document(api, std::move(written.value()), std::nullopt);
  if (!loaded) return loaded.error();
  // The mark has to be set while loaded still owns the document, as the next line moves it into
  // the table.
  loaded.value()->mark_changed();
  table.put(doc, std::move(loaded.value()));
  return bridge::Unit{};
}

Result<bridge::Unit> request_add_form_fields(bridge::u32 doc, std::vector<engine::FieldRequest> fields) {
  return engine::request<bridge::Unit>([&](engine::Reply<bridge::Unit> reply) {
    // The fields are moved out of the captured parameter, so this lambda can build the command
    // just once.
    return engine::EngineCommand(engine::AddFormFields{doc, std::move(fields), std::move(reply)});
  });
}

}  // namespace folvane::forms
