/*
 * Collects the text of each page object in one pass over the text page's characters, and looks it
 * up afterwards by object handle. Each object's state remembers its last character index, so the
 * pass can tell a direct continuation from a return after other text. The former may gain a space,
 * the latter a line break.
 */
#include "text/object_texts.h"

#include <algorithm>
#include <cmath>

#include "text/glyph_gaps.h"
#include "text/word_break.h"
#include "util/utf16le_text.h"

namespace folvane::text {

namespace {

void append(std::u16string& text, char32_t c) {
  if (c == 0) return;
  if (c >= 0x10000 && c <= 0x10FFFF) {
    // A surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
    text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    text.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

ObjectTexts::ObjectTexts(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page) {
  const int count = api.FPDFText_CountChars(text_page);
  pdfium::FPDF_PAGEOBJECT previous = nullptr;  // the object of the character before
  long last_not_space = -1;                    // the last character that is not a space
  PlacedGlyph before;                          // the character before, when a glyph
  for (int i = 0; i < count; ++i) {
    const char32_t c = api.FPDFText_GetUnicode(text_page, i);
    pdfium::FPDF_PAGEOBJECT object = api.FPDFText_GetTextObject(text_page, i);
    const PlacedGlyph glyph = object ? placed_glyph(api, text_page, i, c) : PlacedGlyph{};
    if (object) {
      const bool known = states_.count(object) != 0;
      State& s = states_[object];
      if (!known) s.dir = writing_direction(api, object);
      GlyphGap gap;
      // Only two adjacent characters of the same object are measured, as before holds the glyph of
      // character i - 1.
      if (s.last == i - 1 && previous == object && gap_between(before, glyph, s.dir, gap) &&
          is_word_break(gap.gap, gap.height)) {
        // The text page reported no space here, but the gap is wide enough for one.
        append(s.text, U' ');
      } else if (s.last != i - 1 && last_not_space > s.last) {
        double x = 0, y = 0;
        api.FPDFText_GetCharOrigin(text_page, i, &x, &y);
        if (std::fabs(s.line_y - static_cast<float>(y)) > 0) {
          s.line_y = static_cast<float>(y);
          if (!s.text.empty()) s.text += u"\r\n";
        }
      }
      append(s.text, c);
      s.last = i;
    }
    // A space outside the previous object also ends that object's text. Its last index stays as it
    // was.
    if (c == U' ' && previous && previous != object) append(states_[previous].text, U' ');
    if (c != U' ') last_not_space = i;
    previous = object;
    before = glyph;
  }
}

std::string ObjectTexts::text_of(pdfium::FPDF_PAGEOBJECT object) const {
  const auto found = states_.find(object);
  if (found == states_.end()) return {};
  std::string text = util::utf16le_to_utf8(found->second.text.data(), 2 * found->second.text.size());
  // Safe on UTF-8 bytes, where 0x02 cannot be part of a longer sequence.
  std::replace(text.begin(), text.end(), '\x02', '-');
  return text;
}

}  // namespace folvane::text
