// The find's occurrences in a document's vertical writing (vertical_chars),
// which PDFium's text page does not list: read with qpdf from the bytes
// PDFium reads the document from, only on pages whose fonts write
// vertically.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/glyph_cut.h"
#include "engine/engine_doc.h"
#include "folvane/bridge/records.h"
#include "pdfium/pdfium_api.h"
#include "search/vertical_chars.h"
#include "text/display_frame.h"

namespace folvane::search {

// The rectangles of each occurrence of `folded` (fold_query) in the
// characters, in user space: one around the glyphs of each column it takes.
std::vector<std::vector<text::BoxF>> vertical_occurrences(const VerticalChars& chars, std::u32string_view folded,
                                                          bool whole_words);

class VerticalFind {
 public:
  explicit VerticalFind(const engine::EngineDoc& doc) : doc_(doc) {}
  ~VerticalFind();

  // The hits on one page, by vertical_occurrences, as the find gives them:
  // one per rectangle, in fractions of the displayed page, leaving out the
  // glyphs `text_page` lists (the find reads those there). None where the
  // document cannot be read (PDFium holds changes its bytes do not).
  std::vector<bridge::PdfTextHit> page_hits(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                            bridge::u32 page, const text::DisplayFrame& frame,
                                            std::u32string_view folded, bool whole_words);

 private:
  bool open();

  const engine::EngineDoc& doc_;
  bool tried_ = false;
  std::unique_ptr<QPDF> pdf_;
  std::vector<QPDFPageObjectHelper> pages_;
  contentcut::FontMetricsCache fonts_;
};

}  // namespace folvane::search
