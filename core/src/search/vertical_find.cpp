/*
 * Finds a folded query in the vertical writing of one page and gives the occurrences as
 * rectangles, for plain hits and for search panel matches. Both go through unlisted_chars, which
 * asks VerticalPages whether the page has such a font, opens the document in qpdf at the first
 * page that has, and reads the characters the text page leaves out. find_hit_spans then searches
 * their codes, and column_rects turns each span into one rectangle per column. The qpdf document,
 * the page list and the font metrics stay in the object from call to call.
 */
#include "search/vertical_find.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "search/page_search.h"

namespace folvane::search {

namespace {

// One rectangle around the glyphs of each column the characters
// [span.first, span.last] take.
std::vector<text::BoxF> column_rects(const VerticalChars& chars, HitSpan span) {
  std::vector<text::BoxF> rects;
  std::optional<text::BoxF> column;
  // span.last is inclusive. A character without a box closes the running rectangle, so boxes A, B,
  // none, C give two: A with B, and C alone. A span without any box gives an empty list.
  for (std::size_t i = span.first; i <= span.last && i < chars.boxes.size(); ++i) {
    const std::optional<text::BoxF>& box = chars.boxes[i];
    if (!box) {
      if (column) rects.push_back(*column);
      column.reset();
    } else if (!column) {
      column = box;
    } else {
      column = text::BoxF{std::min(column->left, box->left), std::min(column->bottom, box->bottom),
                          std::max(column->right, box->right), std::max(column->top, box->top)};
    }
  }
  if (column) rects.push_back(*column);
  return rects;
}

// The origins of the characters the text page lists, by x: whether a glyph
// at (x, y) is one of them.
class ListedOrigins {
 public:
  ListedOrigins(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page) {
    const int count = api.FPDFText_CountChars(text_page);
    for (int i = 0; i < count; ++i) {
      double x = 0, y = 0;
      if (api.FPDFText_GetCharOrigin(text_page, i, &x, &y)) origins_.emplace_back(x, y);
    }
    // The binary search in operator() needs this order by x.
    std::sort(origins_.begin(), origins_.end());
  }

  bool operator()(double x, double y) const {
    constexpr double kNear = 0.5;
    // The very low y makes the search start at the first origin whose x is at least x - kNear. For
    // (100, 700) the scan covers x 99.5 to 100.5: an origin at (100.2, 699.8) matches, one at
    // (100.2, 698) does not.
    auto it = std::lower_bound(origins_.begin(), origins_.end(), std::pair(x - kNear, -1e300));
    for (; it != origins_.end() && it->first <= x + kNear; ++it) {
      if (std::abs(it->second - y) <= kNear) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<double, double>> origins_;
};

}  // namespace

std::vector<std::vector<text::BoxF>> vertical_occurrences(const VerticalChars& chars, std::u32string_view folded,
                                                          bool whole_words) {
  std::vector<std::vector<text::BoxF>> out;
  for (const HitSpan& span : find_hit_spans(chars.codes, folded, whole_words)) {
    // codes and boxes run in parallel, so a span found in the codes indexes the boxes too.
    std::vector<text::BoxF> rects = column_rects(chars, span);
    if (!rects.empty()) out.push_back(std::move(rects));
  }
  return out;
}

// Members are destroyed in reverse order of declaration: pdf_ goes before pages_, which holds the
// bytes it reads.
VerticalFind::~VerticalFind() = default;

std::optional<VerticalChars> VerticalFind::unlisted_chars(const pdfium::Pdfium& api,
                                                         pdfium::FPDF_TEXTPAGE text_page, bridge::u32 page) {
  if (!pages_) pages_ = VerticalPages::of(api, doc_);
  const std::optional<save::PagePlace> place = pages_->page(page);
  if (!place) return std::nullopt;
  try {
    if (!tried_) {
      // Set before the parse, so that a document qpdf throws on is not parsed again for every
      // page; pdf_ then stays null.
      tried_ = true;
      // Not null here: VerticalPages lists a page only after finding it in its bytes.
      const bridge::Bytes& bytes = *pages_->bytes();
      auto pdf = std::make_unique<QPDF>();
      pdf->setSuppressWarnings(true);
      pdf->processMemoryFile("verticaal", reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                             doc_.password() ? doc_.password()->c_str() : nullptr);
      pdf_ = std::move(pdf);
    }
    if (!pdf_) return std::nullopt;
    QPDFObjectHandle found = save::page_at(*pdf_, *place);
    if (!found.isDictionary()) return std::nullopt;
    return vertical_chars(*pdf_, QPDFPageObjectHelper(found), ListedOrigins(api, text_page), &fonts_);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<bridge::PdfTextHit> VerticalFind::page_hits(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                        bridge::u32 page, const text::DisplayFrame& frame,
                                                        std::u32string_view folded, bool whole_words) {
  std::vector<bridge::PdfTextHit> hits;
  const std::optional<VerticalChars> chars = unlisted_chars(api, text_page, page);
  if (!chars) return hits;
  for (const std::vector<text::BoxF>& rects : vertical_occurrences(*chars, folded, whole_words)) {
    // An occurrence that runs over two columns gives two hits. The rectangle goes from user space
    // to display space before it is made a fraction of the page.
    for (const text::BoxF& rect : rects) hits.push_back({page, frame.norm_rect(frame.to_display(rect))});
  }
  return hits;
}

std::vector<bridge::PdfSearchHit> VerticalFind::page_matches(const pdfium::Pdfium& api,
                                                             pdfium::FPDF_TEXTPAGE text_page, bridge::u32 page,
                                                             const text::DisplayFrame& frame,
                                                             std::u32string_view folded, bool whole_words) {
  std::vector<bridge::PdfSearchHit> matches;
  const std::optional<VerticalChars> chars = unlisted_chars(api, text_page, page);
  if (!chars) return matches;
  // Searches the spans itself instead of calling vertical_occurrences, because search_hit needs
  // the span for the surrounding text.
  for (const HitSpan& span : find_hit_spans(chars->codes, folded, whole_words)) {
    const std::vector<text::BoxF> rects = column_rects(*chars, span);
    if (rects.empty()) continue;
    // The text around it from the codes; its rectangles the columns'.
    bridge::PdfSearchHit match = search_hit(chars->codes, {}, frame, span);
    match.rects.clear();
    for (const text::BoxF& rect : rects) match.rects.push_back(frame.norm_rect(frame.to_display(rect)));
    matches.push_back(std::move(match));
  }
  return matches;
}

}  // namespace folvane::search
