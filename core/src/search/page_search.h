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

}  // namespace folvane::search
