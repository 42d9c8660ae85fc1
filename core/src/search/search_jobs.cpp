#include "search/search_jobs.h"

#include "search/hit_marks.h"
#include "search/page_chars_reader.h"
#include "search/page_search.h"
#include "search/page_words.h"
#include "search/search_folding.h"
#include "search/text_selection.h"
#include "text/page_text_reader.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::search {

namespace {

using engine::Result;
using pdfium::Pdfium;

struct PageCharacters {
  DisplayFrame frame;
  PageChars chars;
};

Result<PageCharacters> read_characters(const Pdfium& api, const engine::EngineDoc& doc, bridge::u32 index) {
  auto page = engine::doc_page(api, doc, index);
  if (!page) return page.error();
  const DisplayFrame frame = text::display_frame(engine::page_frame(api, page.value().get()));
  auto text_page = text::load_text_page(api, page.value().get());
  if (!text_page) return text_page.error();
  return PageCharacters{frame, page_chars(api, text_page.value().get(), frame)};
}

// The rectangles of one found occurrence on the page.
// Each is grown to cover its glyphs whole (hit_mark_box).
void collect_rects(const Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, pdfium::FPDF_SCHHANDLE search,
                   const DisplayFrame& frame, bridge::u32 page, const std::vector<ImageCell>& images,
                   std::vector<bridge::PdfTextHit>& hits) {
  const int first = api.FPDFText_GetSchResultIndex(search);
  const int count = api.FPDFText_GetSchCount(search);
  const int rects = api.FPDFText_CountRects(text_page, first, count);
  for (int k = 0; k < rects; ++k) {
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!api.FPDFText_GetRect(text_page, k, &left, &top, &right, &bottom)) break;
    const auto l = static_cast<float>(left), t = static_cast<float>(top);
    const auto r = static_cast<float>(right), b = static_cast<float>(bottom);
    const BoxF box = hit_mark_box(api, text_page, first, count,
                                  {std::min(l, r), std::min(b, t), std::max(l, r), std::max(b, t)}, images);
    hits.push_back({page, frame.norm_rect(frame.to_display(box))});
  }
}

}  // namespace

Result<std::vector<bridge::PdfSearchHit>> page_words_job(const Pdfium& api, const engine::EngineDoc& doc,
                                                         bridge::u32 page) {
  auto page_chars = read_characters(api, doc, page);
  if (!page_chars) return page_chars.error();
  return page_words_from(page_chars->chars, page_chars->frame);
}

Result<bridge::PdfTextSelection> select_text_range(const Pdfium& api, const engine::EngineDoc& doc, bridge::u32 page,
                                                   std::optional<text::PointF> start, std::optional<text::PointF> end) {
  auto page_chars = read_characters(api, doc, page);
  if (!page_chars) return page_chars.error();
  return select_range(page_chars->chars, page_chars->frame, start, end);
}

Result<bridge::PdfTextSelection> select_text_job(const Pdfium& api, const engine::EngineDoc& doc, bridge::u32 page,
                                                 text::PointF start, text::PointF end) {
  return select_text_range(api, doc, page, start, end);
}

Result<bridge::PdfTextSelection> select_all_text_job(const Pdfium& api, const engine::EngineDoc& doc,
                                                     bridge::u32 page) {
  return select_text_range(api, doc, page, std::nullopt, std::nullopt);
}

Result<std::vector<bridge::PdfSearchHit>> search_page_job(const Pdfium& api, const engine::EngineDoc& doc,
                                                          bridge::u32 page, const std::string& query,
                                                          bool whole_words) {
  const std::u32string folded = fold_query(query);
  if (folded.empty()) return std::vector<bridge::PdfSearchHit>{};
  // Boxes are read only for the characters of a hit.
  auto loaded = engine::doc_page(api, doc, page);
  if (!loaded) return loaded.error();
  auto text_page = text::load_text_page(api, loaded.value().get());
  if (!text_page) return text_page.error();
  const std::vector<char32_t> codes = page_codes(api, text_page.value().get());
  const std::vector<HitSpan> spans = find_hit_spans(codes, folded, whole_words);
  std::vector<bridge::PdfSearchHit> hits;
  if (spans.empty()) return hits;
  const DisplayFrame frame = text::display_frame(engine::page_frame(api, loaded.value().get()));
  hits.reserve(spans.size());
  for (const HitSpan& span : spans) {
    const auto boxes = page_char_boxes(api, text_page.value().get(), frame, span.first, span.last);
    hits.push_back(search_hit(codes, boxes, frame, span));
  }
  return hits;
}

Result<std::vector<bridge::PdfTextHit>> find_text_job(const Pdfium& api, const engine::EngineDoc& doc,
                                                      const std::string& query, bool whole_words) {
  std::vector<bridge::PdfTextHit> hits;
  const std::string_view trimmed = util::trim_whitespace(query);
  if (trimmed.empty()) return hits;
  std::vector<char16_t> wide = util::to_utf16(trimmed);
  wide.push_back(0);
  const unsigned long flags = whole_words ? pdfium::FPDF_MATCHWHOLEWORD : 0;
  for (int index = 0; index < doc.page_count(); ++index) {
    const auto page_index = static_cast<bridge::u32>(index);
    auto page = engine::doc_page(api, doc, page_index);
    if (!page) return page.error();
    const DisplayFrame frame = text::display_frame(engine::page_frame(api, page.value().get()));
    auto text_page = text::load_text_page(api, page.value().get());
    if (!text_page) return text_page.error();
    pdfium::ScopedSearch search(
        api, api.FPDFText_FindStart(text_page.value().get(), reinterpret_cast<pdfium::FPDF_WIDESTRING>(wide.data()),
                                    flags, 0));
    std::optional<std::vector<ImageCell>> images;
    while (search && api.FPDFText_FindNext(search.get())) {
      if (!images) images = page_images(api, page.value().get());
      collect_rects(api, text_page.value().get(), search.get(), frame, page_index, *images, hits);
    }
  }
  return hits;
}

}  // namespace folvane::search
