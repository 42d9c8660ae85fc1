// The redacted words as they are looked for outside the pages: in the
// document information, outline titles, destination names, actions and
// embedded data. A text holds a term where the page search would find it
// (search::find_hit_spans, with the term's whole-word rule).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "redact/redacted_word.h"

namespace folvane::redact {

class TermRemoval {
 public:
  // `terms`: lower-cased words (see engine::significant_terms).
  explicit TermRemoval(const std::vector<RedactedTerm>& terms);

  bool empty() const { return terms_.empty(); }
  // Whether the search finds a term in the text.
  bool holds(std::string_view utf8) const;
  // Whether raw bytes hold a term anywhere, inside longer words too, the
  // ASCII letters compared in lower case.
  bool bytes_hold(std::string_view bytes) const;
  // The text without each occurrence the search finds. Where one was taken
  // out, the white space around it (up to the next other characters)
  // becomes its first character, and none at either end of the text; every
  // other character stays. Text without a term comes back unchanged.
  std::string without_terms(std::string_view utf8) const;

 private:
  struct Term {
    std::u32string folded;
    bool whole_word;
    // The folded term as ASCII when it is ASCII without white space: in
    // ASCII text without NUL the search finds it only where the text holds
    // these bytes (upper case lowered). Empty otherwise.
    std::string plain;
  };
  // False only where the search surely finds no term (may_hold).
  bool may_hold(std::string_view utf8) const;
  std::vector<Term> terms_;
  std::vector<std::string> utf8_terms_;
};

}  // namespace folvane::redact
