// What a redaction does to a page through PDFium's objects, where the cut
// in the content stream cannot take care of something: objects that PDFium
// would not write back the same are made writable first, the plan is
// carried out on one loaded page (objects removed, text replaced by the
// words that stay, images blackened, the rest pictured in groups),
// annotations under the areas go and black boxes are drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/page_geometry.h"
#include "engine/result.h"
#include "pdfium/pdfium_api.h"
#include "redact/redact_area.h"
#include "redact/redact_page.h"
#include "redact/term_removal.h"

namespace folvane::redact {

// Every object that PDFium would not write back the same once the page's
// content is written anew is replaced first: text by its words at their
// origins when those come back the same, else by its picture; an image by a
// copy of its own pixels. A page that still would not come back the same
// fails.
engine::Result<bridge::Unit> make_page_writable(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                std::uint32_t page_index, const engine::PageBox& box);

// Whether the annotation's rectangle overlaps an area (one without a
// rectangle does not), and whether any of the page's does: only those
// remove_annotations weighs.
bool annotation_meets(const pdfium::Pdfium& api, pdfium::FPDF_ANNOTATION annot, const std::vector<RedactArea>& areas);
bool annotations_meet(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas);

// Removes the annotations whose rectangle overlaps an area, but for the
// links that stay over a mark (stays_over_mark, against the redacted
// `terms`); `changed`, when given, is marked changed when one goes.
engine::Result<bridge::Unit> remove_annotations(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas,
                                                const TermRemoval& terms, engine::EngineDoc* changed = nullptr);

// A black box over every area, and the page's content written.
engine::Result<bridge::Unit> draw_black_boxes(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                              const std::vector<RedactArea>& areas);

// Whether the cut in the content stream takes care of an object: text,
// fills of axis-parallel rectangles and strokes along the axes or of single
// straight lines, and images where `images` says the cut blackens them.
bool cut_in_stream(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object, bool images);

// The plan carried out from its last item to its first on one loaded page,
// and the page's content written once.
engine::Result<bridge::Unit> apply_plan(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                        const std::vector<RedactWork>& plan, const std::vector<RedactArea>& areas,
                                        const engine::PageBox& box);

}  // namespace folvane::redact
