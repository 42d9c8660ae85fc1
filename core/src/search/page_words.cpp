/*
 * Cuts the page's codes at white space in a single pass and turns each piece into a hit with its
 * UTF-8 text and line rectangles.
 */
#include "search/page_words.h"

#include "util/utf8_codec.h"

namespace folvane::search {

std::vector<bridge::PdfSearchHit> page_words_from(const PageChars& chars, const DisplayFrame& frame) {
  std::vector<bridge::PdfSearchHit> words;
  std::size_t begin = 0;
  // Runs one step past the last character so that a word ending the page is emitted too.
  for (std::size_t i = 0; i <= chars.size(); ++i) {
    if (i < chars.size() && !is_white_space(chars.codes[i])) continue;
    const std::u32string word = visible_codes(chars.codes, begin, i);
    if (!word.empty()) {
      bridge::PdfSearchHit hit;
      hit.rects = char_rects(std::span(chars.boxes).subspan(begin, i - begin), frame);
      hit.match = util::to_utf8(word);
      words.push_back(std::move(hit));
    }
    begin = i + 1;
  }
  return words;
}

}  // namespace folvane::search
