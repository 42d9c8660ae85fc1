#include "search/page_chars_reader.h"

namespace folvane::search {

PageChars page_chars(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const DisplayFrame& frame) {
  PageChars chars;
  const int count = std::max(api.FPDFText_CountChars(text_page), 0);
  chars.codes.reserve(static_cast<std::size_t>(count));
  chars.boxes.reserve(static_cast<std::size_t>(count));
  std::vector<std::uint32_t> unicodes(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) unicodes[static_cast<std::size_t>(i)] = api.FPDFText_GetUnicode(text_page, i);
  join_surrogate_pairs(unicodes);
  for (int i = 0; i < count; ++i) {
    const bool generated = api.FPDFText_IsGenerated(text_page, i) == 1;
    std::optional<BoxF> box;
    if (pdfium::FS_RECTF r; !generated && api.FPDFText_GetLooseCharBox(text_page, i, &r)) {
      box = BoxF{r.left, r.bottom, r.right, r.top};
    }
    append_char(chars, unicodes[static_cast<std::size_t>(i)], generated, box, frame);
  }
  return chars;
}

}  // namespace folvane::search
