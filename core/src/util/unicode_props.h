// Unicode character properties through ICU, without any locale.
#pragma once

#include <string>
#include <string_view>

namespace folvane::util {

// The Alphabetic property.
bool is_alphabetic(char32_t c);
// General category Lu and Ll.
bool is_upper(char32_t c);
bool is_lower(char32_t c);
// Alphabetic, or a number of category Nd, Nl or No.
bool is_alphanumeric(char32_t c);
// The simple lower-case mapping; a code point without one comes back unchanged.
char32_t simple_lower(char32_t c);

// A letter or mark of a script that writes its words without spaces between
// them (Han, Hiragana, Katakana, Bopomofo, Yi, Thai, Lao, Khmer, Myanmar, the
// Tai scripts), or a character of no script that such text uses inside its
// words (the prolonged sound mark "ー"): ideographic or South-East Asian
// by its line-breaking class, digits aside. Korean spaces its words and is
// not one of them.
bool is_unspaced_script(char32_t c);

// General category P* (connector, dash, open, close, initial, final, other).
bool is_punctuation(char32_t c);

// The text with the full Unicode lower-case mapping (which may lengthen it),
// without a locale; the text unchanged when ICU fails.
std::string full_lower(std::string_view utf8);

}  // namespace folvane::util
