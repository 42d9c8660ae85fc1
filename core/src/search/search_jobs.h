// The engine-thread work behind the page words, text selection, folded
// search and the find behind the redaction marks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"
#include "text/display_frame.h"

namespace folvane::search {

engine::Result<std::vector<bridge::PdfSearchHit>> page_words_job(const pdfium::Pdfium& api,
                                                                 const engine::EngineDoc& doc, bridge::u32 page);
// Points are page fractions; without them, from the first to the last
// character that has a box.
engine::Result<bridge::PdfTextSelection> select_text_range(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                           bridge::u32 page, std::optional<text::PointF> start,
                                                           std::optional<text::PointF> end);
engine::Result<bridge::PdfTextSelection> select_text_job(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                         bridge::u32 page, text::PointF start, text::PointF end);
engine::Result<bridge::PdfTextSelection> select_all_text_job(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                             bridge::u32 page);
// The search panel's hits on one page: the text page's, then those in
// vertical writing it does not list (search/vertical_find.h).
engine::Result<std::vector<bridge::PdfSearchHit>> search_page_job(const pdfium::Pdfium& api,
                                                                  const engine::EngineDoc& doc, bridge::u32 page,
                                                                  const std::string& query, bool whole_words);
// Every occurrence search_page_job finds on each page (and a word shown
// twice over itself, or set apart on a fixed pitch), as the rectangles that
// cover its glyphs, both prints of a word shown twice.
engine::Result<std::vector<bridge::PdfTextHit>> find_text_job(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                              const std::string& query, bool whole_words);

}  // namespace folvane::search
