/*
 * Turns PDF name tokens into their decoded characters and decoded names back into tokens, each in
 * one pass over the bytes.
 */
#include "merge/name_spelling.h"

#include <cstring>

namespace folvane::merge {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string name_of_token(const std::string& token) {
  std::string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    // Both digits must lie inside the token, so "/A#4" keeps its "#" while "/A#42" gives "/AB".
    if (token[i] == '#' && i + 2 < token.size() && hex_digit(token[i + 1]) >= 0 && hex_digit(token[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(token[i + 1]) * 16 + hex_digit(token[i + 2]));
      i += 2;
    } else {
      out += token[i];
    }
  }
  return out;
}

std::string name_token(const std::string& name) {
  static const char* const kDelimiters = "()<>[]{}/%#";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (std::size_t i = name.empty() || name[0] != '/' ? 0 : 1; i < name.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15 below; a space (0x20)
    // becomes "#20".
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x21 || c > 0x7e || std::strchr(kDelimiters, static_cast<char>(c)) != nullptr) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace folvane::merge
