// Folding for search: lower case, common Latin diacritics dropped, ligatures
// spelt out, dash and quote variants unified, white space runs as one space.
// Each folded character remembers the input character it came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::search {

struct FoldedText {
  std::u32string chars;
  std::vector<std::size_t> sources;  // per folded character, its input index
};

FoldedText fold_search_text(std::u32string_view codes);

// The folded characters of a query, trimmed of white space first.
std::u32string fold_query(std::string_view utf8_query);

// Alphabetic, numeric (Nd, Nl, No) or "_".
bool is_word_char(char32_t c);

// Whether `a` directly followed by `b` lies inside one word for the
// whole-word rule: both are word characters and neither belongs to a script
// that writes its words without spaces (Japanese, Chinese, Thai...), where
// every character may start or end a word, since no space or other
// character ever comes between them.
bool joins_word(char32_t a, char32_t b);

}  // namespace folvane::search
