// The text side of redaction: the words under the areas, the pieces of a
// text object that survive, and the text objects that carry them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/result.h"
#include "redact/redact_area.h"
#include "redact/redacted_word.h"

namespace folvane::redact {

// A piece of text that survives in a partly covered text object: its text
// and the origin of its first character, in page points.
struct KeptRun {
  std::string text;
  float x = 0, y = 0;
};

// The words of a run of characters read one by one: each covered one joins
// the word, any other ends it; a word knows whether a character before or
// after it joins it into a longer one (search::joins_word).
class CoveredWords {
 public:
  void covered(char32_t c);
  void other(char32_t c);
  std::vector<RedactedWord> finish();

 private:
  void end_word(char32_t after);
  std::vector<RedactedWord> words_;
  RedactedWord word_;
  char32_t before_ = 0;  // the last character read
};

// The words the areas cover, in text-page order: covered characters that
// are not white space, split at every character that is white space, not
// covered, or has no box; a word hyphenated across a line break is one
// word, without its hyphen.
std::vector<RedactedWord> redacted_words(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                         const std::vector<RedactArea>& areas);
// The same with the page's character boxes read before (char_boxes).
std::vector<RedactedWord> redacted_words(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                         const std::vector<RedactArea>& areas,
                                         const std::vector<std::optional<Box>>& boxes);

// The text page's characters of each text object, in text-page order.
std::unordered_map<pdfium::FPDF_PAGEOBJECT, std::vector<int>> chars_by_object(const pdfium::Pdfium& api,
                                                                             pdfium::FPDF_TEXTPAGE text_page);

// The runs of a text object that no area covers, and whether any character
// was covered (a character whose box cannot be read counts as covered).
// With no areas: all its words, each at its origin.
struct TextCut {
  std::vector<KeptRun> runs;
  bool covered = false;
};
TextCut cut_text(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<int>& chars,
                 const std::vector<RedactArea>& areas);

// Every character of a text object that is not white space as a run of its
// own at its origin: where the words at their origins do not come back the
// same (letter spacing, horizontal scaling, kerning), the characters do.
std::vector<KeptRun> char_runs(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<int>& chars);

// New text objects for the runs in `document`, with the old object's font,
// size, matrix (its translation replaced by each run's origin), render mode
// and colours. A run whose object cannot be made is left out.
engine::Result<std::vector<pdfium::ScopedPageObject>> run_objects(const pdfium::Pdfium& api,
                                                                  pdfium::FPDF_DOCUMENT document,
                                                                  pdfium::FPDF_PAGEOBJECT old,
                                                                  const std::vector<KeptRun>& runs);

// The text object at the index replaced by the runs' objects, in its place;
// the page's content is not written here.
engine::Result<bridge::Unit> replace_text(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                          pdfium::FPDF_PAGE page, std::uint32_t index,
                                          const std::vector<KeptRun>& runs);

}  // namespace folvane::redact
