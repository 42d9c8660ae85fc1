// The redacted words as they are looked for outside the pages: in the
// document information, outline titles, destination names, actions and
// embedded data. Terms are compared in lower case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace folvane::redact {

class TermRemoval {
 public:
  // `terms`: lower-cased words (see engine::significant_terms).
  explicit TermRemoval(const std::vector<std::string>& terms);

  bool empty() const { return terms_.empty(); }
  // Whether the text's lower-case form holds a term.
  bool holds(std::string_view utf8) const;
  // Whether raw bytes hold a term, the ASCII letters compared in lower case.
  bool bytes_hold(std::string_view bytes) const;
  // The text without each stretch whose lower-case form is a term; where
  // something was taken out, runs of white space fold into one space and
  // both ends are trimmed. Text without a term comes back unchanged.
  std::string without_terms(std::string_view utf8) const;

 private:
  std::vector<std::u32string> terms_;
  std::vector<std::string> utf8_terms_;
};

}  // namespace folvane::redact
