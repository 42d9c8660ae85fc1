/*
 * Splits CMap text into the tokens its parsers act on, and turns hex digits into bytes. Each call
 * to next() goes on from where the last one stopped, passing over what is no token, until the text
 * runs out.
 */
#include "contentcut/cmap_tokens.h"

#include <cctype>

namespace folvane::contentcut {

std::optional<std::string> CmapTokens::next() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at_;
    } else if (c == '%') {
      while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
    } else if (c == '(') {
      // The loop starts on the opening parenthesis itself, so depth is 1 after its first step and
      // only the matching close ends the string. A backslash skips the character after it, so an
      // escaped parenthesis is not counted.
      int depth = 0;
      for (; at_ < text_.size(); ++at_) {
        if (text_[at_] == '\\') {
          ++at_;
        } else if (text_[at_] == '(') {
          ++depth;
        } else if (text_[at_] == ')' && --depth == 0) {
          ++at_;
          break;
        }
      }
    } else if (c == '<' && at_ + 1 < text_.size() && text_[at_ + 1] == '<') {
      at_ += 2;
    } else if (brackets_ && (c == '[' || c == ']')) {
      return std::string(1, text_[at_++]);
    } else if (c == '>' || c == '[' || c == ']' || c == '{' || c == '}') {
      ++at_;
    } else if (c == '<') {
      const std::size_t end = text_.find('>', at_);
      // The position stays put, so every later call ends here too.
      if (end == std::string_view::npos) return std::nullopt;
      std::string token(text_.substr(at_, end - at_));
      at_ = end + 1;
      return token;
    } else {
      // The first character is taken untested: it may be the slash of a name, and the scan moves
      // on even at a stray ")".
      const std::size_t start = at_++;
      while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
             std::string_view("%()<>[]{}/").find(text_[at_]) == std::string_view::npos) {
        ++at_;
      }
      return std::string(text_.substr(start, at_ - start));
    }
  }
  return std::nullopt;
}

std::string hex_bytes(std::string_view hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high << 4 | v);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high << 4);
  return out;
}

}  // namespace folvane::contentcut
