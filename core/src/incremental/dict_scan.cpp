#include "incremental/dict_scan.h"

namespace folvane::incremental {

std::optional<std::size_t> literal_string_end(std::string_view s, std::size_t open) {
  std::size_t depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> dict_end(std::string_view s) {
  std::size_t depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const bool doubled = i + 1 < s.size() && s[i + 1] == c;
    if (c == '<' && doubled) {
      ++depth;
      i += 2;
    } else if (c == '>' && doubled) {
      if (depth == 0) return std::nullopt;
      if (depth == 1) return i + 2;
      --depth;
      i += 2;
    } else if (c == '<') {
      const std::size_t close = s.find('>', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 1;
    } else if (c == '(') {
      const auto end = literal_string_end(s, i);
      if (!end) return std::nullopt;
      i = *end;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> array_end(std::string_view s) {
  std::size_t depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '[') {
      ++depth;
      ++i;
    } else if (c == ']') {
      if (depth == 0) return std::nullopt;
      if (--depth == 0) return i + 1;
      ++i;
    } else if (c == '<') {
      // A hexadecimal string, or the ">>" delimiters of a dictionary inside.
      if (i + 1 < s.size() && s[i + 1] == '<') {
        i += 2;
        continue;
      }
      const std::size_t close = s.find('>', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 1;
    } else if (c == '(') {
      const auto end = literal_string_end(s, i);
      if (!end) return std::nullopt;
      i = *end;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

}  // namespace folvane::incremental
