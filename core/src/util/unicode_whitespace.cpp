#include "util/unicode_whitespace.h"

#include "util/utf8_codec.h"

namespace folvane::util {

std::string_view trim_whitespace(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_whitespace(next_code_point(s, next))) break;
    begin = next;
  }
  // Walk forward remembering where the last non-space code point ended.
  std::size_t end = begin;
  for (std::size_t i = begin; i < s.size();) {
    const char32_t c = next_code_point(s, i);
    if (!is_whitespace(c)) end = i;
  }
  return s.substr(begin, end - begin);
}

}  // namespace folvane::util
