/*
 * Picks out the vertically written words that redaction areas cover. vertical_words_under lists
 * the page's vertical characters through search, and covered_vertical_words feeds them in order to
 * a CoveredWords, which is told of covered and uncovered characters alike and hands back the words
 * at the end.
 */
#include "redact/vertical_words.h"

#include "redact/redact_text.h"
#include "util/unicode_whitespace.h"

namespace folvane::redact {

std::vector<RedactedWord> covered_vertical_words(const search::VerticalChars& chars,
                                                 const std::vector<RedactArea>& areas) {
  CoveredWords words;
  for (std::size_t i = 0; i < chars.codes.size() && i < chars.boxes.size(); ++i) {
    const char32_t c = chars.codes[i];
    const std::optional<text::BoxF>& b = chars.boxes[i];
    // The test for a missing box comes first because char_covered's argument reads through it; a
    // character without one counts as uncovered.
    if (!b || util::is_whitespace(c) || !char_covered(Box{b->left, b->bottom, b->right, b->top}, areas)) {
      words.other(c);
    } else {
      words.covered(c);
    }
  }
  return words.finish();
}

std::vector<RedactedWord> vertical_words_under(QPDF& pdf, QPDFPageObjectHelper page,
                                               const std::vector<RedactArea>& areas, const GlyphInk& ink,
                                               contentcut::FontMetricsCache* fonts) {
  contentcut::FontMetricsCache own;
  if (!search::has_vertical_font(page, fonts ? *fonts : own)) return {};
  const auto listed = [&ink](double x, double y) { return ink.at(x, y) != GlyphInk::Verdict::unknown; };
  const std::optional<search::VerticalChars> chars = search::vertical_chars(pdf, page, listed, fonts ? fonts : &own);
  return chars ? covered_vertical_words(*chars, areas) : std::vector<RedactedWord>{};
}

}  // namespace folvane::redact
