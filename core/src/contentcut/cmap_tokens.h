// The tokens of a CMap's text, as the readers of embedded CMaps and of
// /ToUnicode CMaps take them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace folvane::contentcut {

// A token of a CMap: a hex string (kept with its '<'), a name (with its
// '/'), a number or another word; strings, comments and dictionaries'
// brackets are skipped over, and so are array brackets unless `brackets`
// asks for them as tokens of their own ("[", "]").
class CmapTokens {
 public:
  explicit CmapTokens(std::string_view text, bool brackets = false) : text_(text), brackets_(brackets) {}

  std::optional<std::string> next();

 private:
  std::string_view text_;
  bool brackets_;
  std::size_t at_ = 0;
};

// The bytes a hex string's digits spell (other characters skipped; an odd
// last digit as if followed by 0).
std::string hex_bytes(std::string_view hex);

}  // namespace folvane::contentcut
