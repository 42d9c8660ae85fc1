/*
 * Finds a query in a page's characters and turns each occurrence into a hit with rectangles, the
 * matched text and some context. Searching runs on a folded copy without empty characters, and
 * each match is mapped back to page indices, so spans, boxes and context all refer to the original
 * lists. The query is compared as given and so must already be folded the same way.
 */
#include "search/page_search.h"

#include <algorithm>

#include "search/search_folding.h"

namespace folvane::search {

namespace {

// Page characters a context window covers on either side of a hit.
constexpr std::size_t kContext = 36;

// Looks at the neighbours in the folded text; the edges of the page count as word boundaries. The
// query must not be empty, which the loop in find_hit_spans ensures.
bool accepted(const std::u32string& text, std::size_t i, std::u32string_view query) {
  const std::size_t end = i + query.size();
  const bool start_ok = i == 0 || !joins_word(text[i - 1], query.front());
  const bool end_ok = end == text.size() || !joins_word(query.back(), text[end]);
  return start_ok && end_ok;
}

std::string trim_leading_spaces(std::string s) {
  // For a string of spaces alone the search gives npos, and the minimum then erases the whole
  // string.
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

std::string trim_trailing_spaces(std::string s) {
  const std::size_t last = s.find_last_not_of(' ');
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

}  // namespace

bridge::PdfSearchHit search_hit(const std::vector<char32_t>& codes, std::span<const std::optional<BoxF>> boxes,
                                const DisplayFrame& frame, HitSpan span) {
  const std::size_t first = span.first, last = span.last;
  const std::size_t count = codes.size();
  // The window counts page indices, empty characters included: a hit at 100 to 105 takes 64 to 99
  // before it and 106 to 141 after it.
  std::string before = display_text(visible_codes(codes, first < kContext ? 0 : first - kContext, first));
  std::string after = display_text(visible_codes(codes, last + 1, std::min(last + kContext + 1, count)));
  // A window that starts inside the page may begin in mid-word, so everything up to its first
  // space gives way to an ellipsis. Without a space the text stays as it is.
  if (first > kContext) {
    const std::size_t space = before.find(' ');
    if (space != std::string::npos) before = "\u2026" + before.substr(space + 1);
  }
  if (last + kContext + 1 < count) {
    const std::size_t space = after.rfind(' ');
    if (space != std::string::npos) after = after.substr(0, space) + "\u2026";
  }
  bridge::PdfSearchHit hit;
  hit.rects = char_rects(boxes, frame);
  // Only the outer ends are trimmed; a space next to the match stays, so the three parts can be
  // joined again.
  hit.before = trim_leading_spaces(std::move(before));
  hit.match = display_text(visible_codes(codes, first, last + 1));
  hit.after = trim_trailing_spaces(std::move(after));
  return hit;
}

std::vector<HitSpan> find_hit_spans(const std::vector<char32_t>& codes, std::u32string_view query, bool whole_words) {
  std::vector<std::size_t> kept;
  std::u32string visible;
  kept.reserve(codes.size());
  visible.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 0) continue;
    // Remembers the page index of each visible character: for "a", 0, "b" it holds 0 and 2, so a
    // match of "ab" spans 0 to 2 and takes in the empty character.
    kept.push_back(i);
    visible.push_back(codes[i]);
  }
  const FoldedText folded = fold_search_text(visible);
  const std::u32string& text = folded.chars;
  const std::size_t n = query.size();
  std::vector<HitSpan> spans;
  for (std::size_t i = 0; n > 0 && i + n <= text.size();) {
    if (std::u32string_view(text).substr(i, n) == query && (!whole_words || accepted(text, i, query))) {
      // Two steps lead back to the page: sources gives the visible character a folded one came
      // from, and kept gives that character's page index.
      spans.push_back({kept[folded.sources[i]], kept[folded.sources[i + n - 1]]});
      // Hits do not overlap: "aa" in "aaaa" is found at 0 and 2. A match refused by the whole-word
      // test moves on by one character only.
      i += n;
    } else {
      ++i;
    }
  }
  return spans;
}

std::vector<bridge::PdfSearchHit> search_chars(const PageChars& chars, const DisplayFrame& frame,
                                               std::u32string_view query, bool whole_words) {
  std::vector<bridge::PdfSearchHit> hits;
  for (const HitSpan& span : find_hit_spans(chars.codes, query, whole_words)) {
    // The span's last index is inclusive, hence the added one. search_hit expects the boxes of the
    // hit alone but the codes of the whole page.
    const auto boxes = std::span(chars.boxes).subspan(span.first, span.last - span.first + 1);
    hits.push_back(search_hit(chars.codes, boxes, frame, span));
  }
  return hits;
}

}  // namespace folvane::search
