/*
 * Builds the text objects that a PDFium rewrite adds, one line at a time: create, place, colour,
 * then hand over. The first failure ends the whole batch and returns no objects.
 */
#include "textedit/placed_lines.h"

#include "engine/page_geometry.h"
#include "engine/pdfium_failure.h"
#include "util/unicode_whitespace.h"

namespace folvane::textedit {

engine::Result<std::vector<rewrite::NewObject>> placed_lines(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                             pdfium::FPDF_FONT font, const ObjectStyle& style,
                                                             const std::vector<std::string>& lines, std::size_t first,
                                                             bool blank_first_kept,
                                                             const std::function<text::PointF(std::size_t)>& origin) {
  const text::Matrix& m = style.matrix;
  std::vector<rewrite::NewObject> objects;
  for (std::size_t i = first; i < lines.size(); ++i) {
    // Skipping a blank line does not shift the others, since origin gets the line's own index: for
    // "a", "", "b" the last line still stands two steps down.
    if (!(blank_first_kept && i == first) && util::trim_whitespace(lines[i]).empty()) continue;
    auto object = new_line_object(api, document, font, style.size, lines[i]);
    if (!object) return object.error();
    const text::PointF at = origin(i);
    if (!engine::writable_number(at.x) || !engine::writable_number(at.y)) {
      return engine::EngineError::pdf(engine::kInvalidPosition);
    }
    // The style's own e and f are left out here; the origin takes their place.
    api.FPDFPageObj_Transform(object->get(), m.a, m.b, m.c, m.d, at.x, at.y);
    if (!api.FPDFPageObj_SetFillColor(object->get(), style.fill[0], style.fill[1], style.fill[2], style.fill[3])) {
      return engine::engine_error_from_pdfium("tekstkleur kan niet worden gezet");
    }
    // Ownership of the object moves into the result, together with the text it shows.
    objects.push_back(rewrite::NewObject{std::move(object.value()), lines[i]});
  }
  return objects;
}

}  // namespace folvane::textedit
