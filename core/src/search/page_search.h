// Folded search of one page: every occurrence of a folded query in the
// page's folded text, mapped back to the page's characters, with their line
// rectangles and a short context before and after.
#pragma once

#include <string_view>
#include <vector>

#include "search/page_chars.h"

namespace folvane::search {

// `query` is already folded (fold_query) and not empty.
std::vector<bridge::PdfSearchHit> search_chars(const PageChars& chars, const DisplayFrame& frame,
                                               std::u32string_view query, bool whole_words);

// The same search in two steps, so that boxes are read only for the
// characters of a hit: the first and last character index of every hit, in
// page order, from the page's codes alone; then one hit from the codes and
// the boxes of its characters [first, last].
struct HitSpan {
  std::size_t first, last;
};
std::vector<HitSpan> find_hit_spans(const std::vector<char32_t>& codes, std::u32string_view query, bool whole_words);
bridge::PdfSearchHit search_hit(const std::vector<char32_t>& codes, std::span<const std::optional<BoxF>> boxes,
                                const DisplayFrame& frame, HitSpan span);

}  // namespace folvane::search
