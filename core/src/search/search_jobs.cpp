#include "search/search_jobs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "search/apart_letters.h"
#include "search/char_place.h"
#include "search/hit_marks.h"
#include "search/page_chars_reader.h"
#include "search/page_search.h"
#include "search/page_words.h"
#include "search/search_folding.h"
#include "search/second_prints.h"
#include "search/text_selection.h"
#include "search/vertical_find.h"
#include "text/page_text_reader.h"
#include "util/unicode_whitespace.h"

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

// The rectangles of one found occurrence on the page: the characters
// first .. first + count - 1. Each is grown to cover its glyphs whole
// (hit_mark_box). Where PDFium gives them without area (characters whose
// glyphs have no outline, invisible text), they come from the characters'
// placed boxes (placed_line_rects).
void collect_rects(const Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int first, int count,
                   const DisplayFrame& frame, bridge::u32 page, const std::vector<ImageCell>& images,
                   std::vector<bridge::PdfTextHit>& hits) {
  std::vector<BoxF> rects;
  bool without_area = false;
  const int given = api.FPDFText_CountRects(text_page, first, count);
  for (int k = 0; k < given; ++k) {
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!api.FPDFText_GetRect(text_page, k, &left, &top, &right, &bottom)) break;
    const auto l = static_cast<float>(left), t = static_cast<float>(top);
    const auto r = static_cast<float>(right), b = static_cast<float>(bottom);
    rects.push_back({std::min(l, r), std::min(b, t), std::max(l, r), std::max(b, t)});
    without_area = without_area || !has_area(rects.back());
  }
  if (rects.empty() || without_area) rects = placed_line_rects(api, text_page, first, count);
  for (const BoxF& rect : rects) {
    const BoxF box = hit_mark_box(api, text_page, first, count, rect, images);
    hits.push_back({page, frame.norm_rect(frame.to_display(box))});
  }
}

// Drops the hits from `from` whose place (`place_of`, their rectangles) an
// earlier one of them has already: a place the page draws more than once
// at the same spot (a form that draws itself, which PDFium draws forty
// levels deep) is one place to mark, and the find and the search panel
// count it once. A hit without a rectangle has no place to share and is
// always kept.
template <class Hit, class PlaceOf>
void drop_repeated_places(std::vector<Hit>& hits, std::size_t from, PlaceOf place_of) {
  std::set<std::vector<std::array<float, 4>>> seen;
  std::size_t kept = from;
  for (std::size_t i = from; i < hits.size(); ++i) {
    std::vector<std::array<float, 4>> place = place_of(hits[i]);
    if (!place.empty() && !seen.insert(std::move(place)).second) continue;
    if (kept != i) hits[kept] = std::move(hits[i]);
    ++kept;
  }
  hits.resize(kept);
}

std::array<float, 4> corners(const bridge::PdfNormRect& r) { return {r.x, r.y, r.w, r.h}; }

// Whether the space PDFium put at `index` lies in a narrow gap between two
// characters of one upright line: less than a fifth of the line's height,
// where a word space is at least a fifth of an em wider. Letters spaced to
// a fixed pitch (a typeset code listing) get such spaces between them.
bool narrow_generated_space(const Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index, int count) {
  if (index < 1 || index + 1 >= count || api.FPDFText_IsGenerated(text_page, index) != 1 ||
      api.FPDFText_IsGenerated(text_page, index - 1) == 1 || api.FPDFText_IsGenerated(text_page, index + 1) == 1 ||
      !util::is_whitespace(static_cast<char32_t>(api.FPDFText_GetUnicode(text_page, index)))) {
    return false;
  }
  pdfium::FS_RECTF before{}, after{};
  if (!api.FPDFText_GetLooseCharBox(text_page, index - 1, &before) ||
      !api.FPDFText_GetLooseCharBox(text_page, index + 1, &after)) {
    return false;
  }
  const float height = before.top - before.bottom;
  if (height <= 0 || before.right <= before.left || after.right <= after.left) return false;
  const bool one_line = std::fabs(before.bottom - after.bottom) < 0.05f * height &&
                        std::fabs((after.top - after.bottom) - height) < 0.05f * height;
  const float gap = after.left - before.right;
  return one_line && gap >= 0 && gap < 0.2f * height;
}

// The occurrences a search of the codes misses because PDFium put a space
// in a narrow gap (narrow_generated_space), as first character and count;
// those that share a character with `found` are left out.
std::vector<std::pair<int, int>> spaced_occurrences(const Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                    std::vector<char32_t> codes, std::u32string_view folded,
                                                    bool whole_words, const std::vector<std::pair<int, int>>& found) {
  const int count = static_cast<int>(codes.size());
  bool any = false;
  for (int i = 0; i < count; ++i) {
    if (narrow_generated_space(api, text_page, i, count)) {
      codes[static_cast<std::size_t>(i)] = 0;
      any = true;
    }
  }
  std::vector<std::pair<int, int>> out;
  if (!any) return out;
  for (const HitSpan& span : find_hit_spans(codes, folded, whole_words)) {
    const int first = static_cast<int>(span.first), last = static_cast<int>(span.last);
    const bool known = std::any_of(found.begin(), found.end(), [&](const std::pair<int, int>& f) {
      return first < f.first + f.second && f.first <= last;
    });
    if (!known) out.emplace_back(first, last - first + 1);
  }
  return out;
}

// The occurrences a whole-word search of the codes misses because the text
// page runs together letters a reader sees apart (apart_letters.h): a
// character raised or lowered off the line right after a word ("CRC" with a
// lowered "u" reads "CRCu"), or a gap where PDFium put no space. A space is
// put between the two, as pdftotext reads them. As first character and
// count; those that share a character with `found` are left out.
std::vector<std::pair<int, int>> apart_occurrences(const Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                      const std::vector<char32_t>& codes, std::u32string_view folded,
                                                      bool whole_words,
                                                      const std::vector<std::pair<int, int>>& found) {
  std::vector<std::pair<int, int>> out;
  if (!whole_words) return out;
  // Only where the query stands inside a longer word can a space make a
  // whole word of it: at the two ends of each such place.
  std::set<int> ends;
  for (const HitSpan& span : find_hit_spans(codes, folded, false)) {
    ends.insert(static_cast<int>(span.first));
    ends.insert(static_cast<int>(span.last) + 1);
  }
  std::vector<char32_t> split;
  std::vector<int> from;  // each code's index in `codes`; -1 for a space put in
  split.reserve(codes.size());
  from.reserve(codes.size());
  bool any = false;
  for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
    if (ends.count(i) != 0 && apart_from_previous(api, text_page, codes, i)) {
      split.push_back(U' ');
      from.push_back(-1);
      any = true;
    }
    split.push_back(codes[static_cast<std::size_t>(i)]);
    from.push_back(i);
  }
  if (!any) return out;
  for (const HitSpan& span : find_hit_spans(split, folded, whole_words)) {
    const int first = from[span.first], last = from[span.last];
    if (first < 0 || last < 0) continue;
    const bool known = std::any_of(found.begin(), found.end(), [&](const std::pair<int, int>& f) {
      return first < f.first + f.second && f.first <= last;
    });
    if (!known) out.emplace_back(first, last - first + 1);
  }
  return out;
}

// The occurrences a search of the codes misses because a word is shown
// twice over itself (second_print), as first character and count, each
// taking the second prints of its characters, the last one's included;
// those that share a character with `found` are left out.
std::vector<std::pair<int, int>> doubled_occurrences(const Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                     std::vector<char32_t> codes, std::u32string_view folded,
                                                     bool whole_words, const std::vector<std::pair<int, int>>& found) {
  const int count = static_cast<int>(codes.size());
  std::vector<bool> second(codes.size(), false);
  bool any = false;
  for (int i = 1; i < count; ++i) {
    if (second_print(api, text_page, codes, i)) second[static_cast<std::size_t>(i)] = any = true;
  }
  std::vector<std::pair<int, int>> out;
  if (!any) return out;
  for (int i = 0; i < count; ++i) {
    if (second[static_cast<std::size_t>(i)]) codes[static_cast<std::size_t>(i)] = 0;
  }
  for (const HitSpan& span : find_hit_spans(codes, folded, whole_words)) {
    const int first = static_cast<int>(span.first);
    int last = static_cast<int>(span.last);
    while (last + 1 < count && second[static_cast<std::size_t>(last) + 1]) ++last;
    const bool known = std::any_of(found.begin(), found.end(), [&](const std::pair<int, int>& f) {
      return first < f.first + f.second && f.first <= last;
    });
    if (!known) out.emplace_back(first, last - first + 1);
  }
  return out;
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
  const DisplayFrame frame = text::display_frame(engine::page_frame(api, loaded.value().get()));
  hits.reserve(spans.size());
  for (const HitSpan& span : spans) {
    const auto boxes = page_char_boxes(api, text_page.value().get(), frame, span.first, span.last);
    hits.push_back(search_hit(codes, boxes, frame, span));
  }
  // Vertical writing the text page does not list, as the find for
  // redaction reads it.
  std::vector<bridge::PdfSearchHit> vertical =
      VerticalFind(doc).page_matches(api, text_page.value().get(), page, frame, folded, whole_words);
  hits.insert(hits.end(), std::make_move_iterator(vertical.begin()), std::make_move_iterator(vertical.end()));
  drop_repeated_places(hits, 0, [](const bridge::PdfSearchHit& hit) {
    std::vector<std::array<float, 4>> place;
    for (const bridge::PdfNormRect& r : hit.rects) place.push_back(corners(r));
    return place;
  });
  return hits;
}

Result<std::vector<bridge::PdfTextHit>> find_text_job(const Pdfium& api, const engine::EngineDoc& doc,
                                                      const std::string& query, bool whole_words) {
  std::vector<bridge::PdfTextHit> hits;
  // The occurrences are those of the folded page search (find_hit_spans),
  // so the marks cover every hit the search panel shows: its whole-word rule
  // and its joining of a word hyphenated across a line break.
  const std::u32string folded = fold_query(query);
  if (folded.empty()) return hits;
  VerticalFind vertical(doc);
  for (int index = 0; index < doc.page_count(); ++index) {
    const auto page_index = static_cast<bridge::u32>(index);
    const std::size_t page_start = hits.size();
    auto page = engine::doc_page(api, doc, page_index);
    if (!page) return page.error();
    const DisplayFrame frame = text::display_frame(engine::page_frame(api, page.value().get()));
    auto text_page = text::load_text_page(api, page.value().get());
    if (!text_page) return text_page.error();
    std::vector<char32_t> codes = page_codes(api, text_page.value().get());
    std::vector<std::pair<int, int>> found;
    for (const HitSpan& span : find_hit_spans(codes, folded, whole_words)) {
      found.emplace_back(static_cast<int>(span.first), static_cast<int>(span.last - span.first + 1));
    }
    const auto doubled = doubled_occurrences(api, text_page.value().get(), codes, folded, whole_words, found);
    found.insert(found.end(), doubled.begin(), doubled.end());
    const auto apart = apart_occurrences(api, text_page.value().get(), codes, folded, whole_words, found);
    found.insert(found.end(), apart.begin(), apart.end());
    const auto more = spaced_occurrences(api, text_page.value().get(), std::move(codes), folded, whole_words, found);
    found.insert(found.end(), more.begin(), more.end());
    std::sort(found.begin(), found.end());
    if (!found.empty()) {
      const std::vector<ImageCell> images = page_images(api, page.value().get());
      for (const auto& [first, count] : found) {
        collect_rects(api, text_page.value().get(), first, count, frame, page_index, images, hits);
      }
    }
    // Vertical writing the text page does not list.
    const std::vector<bridge::PdfTextHit> vertical_hits =
        vertical.page_hits(api, text_page.value().get(), page_index, frame, folded, whole_words);
    hits.insert(hits.end(), vertical_hits.begin(), vertical_hits.end());
    drop_repeated_places(hits, page_start, [](const bridge::PdfTextHit& hit) {
      return std::vector<std::array<float, 4>>{corners(hit.rect)};
    });
  }
  return hits;
}

}  // namespace folvane::search
