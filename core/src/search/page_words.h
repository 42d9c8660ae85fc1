// The words of a page: its characters cut at white space, each word with the
// line rectangles of its characters.
#pragma once

#include <vector>

#include "search/page_chars.h"

namespace folvane::search {

std::vector<bridge::PdfSearchHit> page_words_from(const PageChars& chars, const DisplayFrame& frame);

}  // namespace folvane::search
