// The find's occurrences in a document's vertical writing (vertical_chars),
// which PDFium's text page does not list: read with qpdf from the bytes
// VerticalPages read the document from, only on the pages it found with a
// font of vertical writing.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <qpdf/QPDF.hh>

#include "contentcut/glyph_cut.h"
#include "engine/engine_doc.h"
#include "folvane/bridge/records.h"
#include "pdfium/pdfium_api.h"
#include "search/vertical_chars.h"
#include "search/vertical_pages.h"
#include "text/display_frame.h"

namespace folvane::search {

// The rectangles of each occurrence of `folded` (fold_query) in the
// characters, in user space: one around the glyphs of each column it takes.
std::vector<std::vector<text::BoxF>> vertical_occurrences(const VerticalChars& chars, std::u32string_view folded,
                                                          bool whole_words);

// One find over a document's pages, which it reads once, when the first
// page with vertical writing is asked for.
class VerticalFind {
 public:
  explicit VerticalFind(const engine::EngineDoc& doc) : doc_(doc) {}
  ~VerticalFind();

  // The hits on one page, by vertical_occurrences, as the find gives them:
  // one per rectangle, in fractions of the displayed page, leaving out the
  // glyphs `text_page` lists (the find reads those there). None where the
  // document cannot be read.
  std::vector<bridge::PdfTextHit> page_hits(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                            bridge::u32 page, const text::DisplayFrame& frame,
                                            std::u32string_view folded, bool whole_words);

  // The same occurrences as the search panel lists them: one match each,
  // with the rectangles page_hits gives and the column's text around it.
  std::vector<bridge::PdfSearchHit> page_matches(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                 bridge::u32 page, const text::DisplayFrame& frame,
                                                 std::u32string_view folded, bool whole_words);

 private:
  // The page's vertical writing the text page does not list; none where it
  // cannot be read or the page has no font of vertical writing.
  std::optional<VerticalChars> unlisted_chars(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                              bridge::u32 page);

  const engine::EngineDoc& doc_;
  std::shared_ptr<const VerticalPages> pages_;  // holds the bytes pdf_ reads
  bool tried_ = false;
  std::unique_ptr<QPDF> pdf_;
  contentcut::FontMetricsCache fonts_;
};

}  // namespace folvane::search
