// Redaction of one page: what lies under the areas is taken out of the
// page's content, not covered. Text under an area is removed (a partly
// covered text object keeps its other words; a search hit's area takes only
// the hit's characters, hit_rule.h), images are blackened pixel by pixel,
// objects that cannot be cut become a picture of themselves with the
// covered part black, annotations touching an area are deleted but for the
// links that stay (kept_links.h), and a black box is drawn over every area.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"
#include "redact/redact_job.h"
#include "redact/redact_text.h"

namespace folvane::redact {

// One planned change of a top-level object, by its index before any change.
struct RedactWork {
  enum class Action : std::uint8_t { Remove = 0, ReplaceText = 1, BlackenImage = 2, Rasterise = 3 };
  std::uint32_t index = 0;
  Action action = Action::Remove;
  std::vector<KeptRun> runs;  // ReplaceText only
};

// Whether the cut in the content stream takes care of an object drawn in a
// form (text, drawings it cuts, images it blackens).
using InStream = std::function<bool(pdfium::FPDF_PAGEOBJECT)>;

// The plan for a page whose text page is given, against the areas. A form
// is pictured when something it draws meets an area, other than what
// `in_stream` (when given) takes care of.
std::vector<RedactWork> plan_redaction(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                       pdfium::FPDF_PAGE page, pdfium::FPDF_TEXTPAGE text_page,
                                       const std::vector<RedactArea>& areas, const InStream& in_stream = {});

// On the engine thread. The words blacked out, page after page in group
// order and in text-page order within a page. A form that draws more than
// those and text under an area is drawn in the page's own content first
// (form_inlining.h), so that its objects are treated one by one; paths
// other than rectangle fills and strokes along the axes, what such forms
// still draw, and shadings under an area get their treatment through
// PDFium first; then
// every page is cut in its content stream (glyph_cut: the glyphs under the
// areas go, every other glyph stays text where it was; rectangles and lines
// keep their pieces outside the areas; images are drawn as copies black
// under the areas) and the black boxes drawn there, in one rewrite of the
// document; a page that cannot be cut there goes through its PDFium
// objects. The first page that fails ends the job with its error.
// `read`, when given, may hold qpdf's reading of the bytes `doc` is read
// from (ReadPdf): the rewrite works on it instead of reading them again,
// and hands its own reading on in it.
engine::Result<std::vector<RedactedWord>> redact_pages(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                       const std::vector<PageGroup>& groups,
                                                       ReadPdf* read = nullptr);

// The same for one page. An empty area list leaves the page untouched.
engine::Result<std::vector<RedactedWord>> redact_page(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                      std::uint32_t page, const std::vector<bridge::PdfNormRect>& marks);

}  // namespace folvane::redact
