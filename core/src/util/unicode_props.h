// Unicode character properties through ICU, without any locale.
#pragma once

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

}  // namespace folvane::util
