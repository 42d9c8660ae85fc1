// Reading a page's text objects through PDFium, on the engine thread.
#pragma once

#include <vector>

#include "engine/engine_doc.h"
#include "engine/page_geometry.h"
#include "engine/result.h"
#include "text/display_frame.h"
#include "text/text_object_facts.h"

namespace folvane::text {

// The page as displayed: its page box and rotation.
DisplayFrame display_frame(const engine::PageFrame& frame);

// The page's text page; a failure becomes a PDF error.
engine::Result<pdfium::ScopedTextPage> load_text_page(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page);

// Every top-level text object of the page, in object order, with what
// PDFium reports of it.
std::vector<TextObjectFacts> read_text_objects(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                               pdfium::FPDF_TEXTPAGE text_page);

// A page's text objects and its displayed frame, read in one pass.
struct PageText {
  DisplayFrame frame;
  std::vector<TextObjectFacts> objects;
};
// The page must exist (PageMissing otherwise) and load with its text page.
engine::Result<PageText> read_page_text(const pdfium::Pdfium& api, const engine::EngineDoc& doc, bridge::u32 page);

}  // namespace folvane::text
