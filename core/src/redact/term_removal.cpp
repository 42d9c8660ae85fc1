#include "redact/term_removal.h"

#include <algorithm>
#include <cctype>

#include "util/unicode_props.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::redact {
namespace {

// The lower-case form of each code point, with the index of the code point
// every lower-case code point came from.
struct Lowered {
  std::u32string text;
  std::vector<std::size_t> origin;
};

Lowered lowered(const std::u32string& chars) {
  Lowered out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    for (char32_t c : util::to_code_points(util::full_lower(util::to_utf8(std::u32string(1, chars[i]))))) {
      out.text.push_back(c);
      out.origin.push_back(i);
    }
  }
  return out;
}

}  // namespace

TermRemoval::TermRemoval(const std::vector<std::string>& terms) {
  for (const std::string& t : terms) {
    if (t.empty()) continue;
    terms_.push_back(util::to_code_points(t));
    utf8_terms_.push_back(t);
  }
}

bool TermRemoval::holds(std::string_view utf8) const {
  if (terms_.empty()) return false;
  const std::string lower = util::full_lower(utf8);
  return std::any_of(utf8_terms_.begin(), utf8_terms_.end(),
                     [&](const std::string& t) { return lower.find(t) != std::string::npos; });
}

bool TermRemoval::bytes_hold(std::string_view bytes) const {
  if (terms_.empty()) return false;
  std::string lower(bytes);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(utf8_terms_.begin(), utf8_terms_.end(),
                     [&](const std::string& t) { return lower.find(t) != std::string::npos; });
}

std::string TermRemoval::without_terms(std::string_view utf8) const {
  if (!holds(utf8)) return std::string(utf8);
  const std::u32string chars = util::to_code_points(utf8);
  const Lowered low = lowered(chars);
  std::vector<bool> gone(chars.size(), false);
  for (const std::u32string& term : terms_) {
    for (std::size_t at = low.text.find(term); at != std::u32string::npos; at = low.text.find(term, at + 1)) {
      for (std::size_t k = low.origin[at]; k <= low.origin[at + term.size() - 1]; ++k) gone[k] = true;
    }
  }
  std::u32string kept;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (gone[i]) continue;
    if (util::is_whitespace(chars[i])) {
      if (!kept.empty() && !util::is_whitespace(kept.back())) kept.push_back(U' ');
      continue;
    }
    kept.push_back(chars[i]);
  }
  while (!kept.empty() && util::is_whitespace(kept.back())) kept.pop_back();
  return util::to_utf8(kept);
}

}  // namespace folvane::redact
