// The words a redaction blacked out on the pages, and the terms made of them
// that the rest of the document (document information, outline titles,
// destination names) loses.
#pragma once

#include <string>

namespace folvane::redact {

// A word the marks cover, with whether a character of the page's text
// before or after it joins it into one word by the search's whole-word rule
// (search::joins_word): then the marks took it out of a longer word.
struct RedactedWord {
  std::string text;
  bool word_before = false, word_after = false;
};

// A term in lower case, and whether only its whole-word occurrences go (the
// search's whole-word rule) or every occurrence, inside longer words too.
struct RedactedTerm {
  std::string text;
  bool whole_word = true;

  bool operator==(const RedactedTerm&) const = default;
};

}  // namespace folvane::redact
