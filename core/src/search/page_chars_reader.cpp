#include "search/page_chars_reader.h"

#include <algorithm>
#include <cmath>

#include "text/word_break.h"

namespace folvane::search {
namespace {

// Whether a character PDFium reports as a control character is a glyph
// the font does not map to Unicode (PDFium then reports its code) that
// leaves a gap wider than a tenth of the font's height: pdftotext reads such
// a gap as a word break, and a space glyph without a mapping is one.
// Measured on the loose box, the glyph's advance by the font's height
// (either way round, for turned text).
bool unmapped_gap(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  if (api.FPDFText_HasUnicodeMapError(text_page, index) != 1 || api.FPDFText_IsGenerated(text_page, index) == 1) {
    return false;
  }
  pdfium::FS_RECTF r{};
  if (!api.FPDFText_GetLooseCharBox(text_page, index, &r)) return false;
  const float width = std::fabs(r.right - r.left), height = std::fabs(r.top - r.bottom);
  return text::is_word_break(std::min(width, height), std::max(width, height));
}

// What PDFium reports for every character index, surrogate pairs joined;
// a glyph without a mapping that leaves a gap (unmapped_gap) as a space.
std::vector<std::uint32_t> page_unicodes(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page) {
  const int count = std::max(api.FPDFText_CountChars(text_page), 0);
  std::vector<std::uint32_t> unicodes(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::uint32_t& unicode = unicodes[static_cast<std::size_t>(i)];
    unicode = api.FPDFText_GetUnicode(text_page, i);
    if (unicode < 0x20 && unmapped_gap(api, text_page, i)) unicode = ' ';
  }
  join_surrogate_pairs(unicodes);
  return unicodes;
}

// The loose box in user space of a character that is not generated.
std::optional<BoxF> user_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  if (api.FPDFText_IsGenerated(text_page, index) == 1) return std::nullopt;
  pdfium::FS_RECTF r;
  if (!api.FPDFText_GetLooseCharBox(text_page, index, &r)) return std::nullopt;
  return BoxF{r.left, r.bottom, r.right, r.top};
}

}  // namespace

PageChars page_chars(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const DisplayFrame& frame) {
  const std::vector<std::uint32_t> unicodes = page_unicodes(api, text_page);
  PageChars chars;
  chars.codes.reserve(unicodes.size());
  chars.boxes.reserve(unicodes.size());
  for (std::size_t i = 0; i < unicodes.size(); ++i) {
    const std::optional<BoxF> box = user_box(api, text_page, static_cast<int>(i));
    append_char(chars, unicodes[i], !box, box, frame);
  }
  return chars;
}

std::vector<char32_t> page_codes(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page) {
  const std::vector<std::uint32_t> unicodes = page_unicodes(api, text_page);
  std::vector<char32_t> codes(unicodes.size());
  for (std::size_t i = 0; i < unicodes.size(); ++i) codes[i] = char_code(unicodes[i]);
  return codes;
}

std::vector<std::optional<BoxF>> page_char_boxes(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                 const DisplayFrame& frame, std::size_t first, std::size_t last) {
  std::vector<std::optional<BoxF>> boxes;
  boxes.reserve(last - first + 1);
  for (std::size_t i = first; i <= last; ++i) {
    const std::optional<BoxF> box = user_box(api, text_page, static_cast<int>(i));
    boxes.push_back(box ? std::optional<BoxF>(display_box(*box, frame)) : std::nullopt);
  }
  return boxes;
}

}  // namespace folvane::search
