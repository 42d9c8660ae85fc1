/*
 * Chooses where the font for new text comes from and, for the standard fonts, turns family and
 * style into a PDF font name.
 */
#include "edit/text_fonts.h"

#include "util/utf8_codec.h"

namespace folvane::edit {

bool winansi_representable(char32_t c) {
  if (c < 0x100) return true;
  static constexpr std::u32string_view kHigh = U"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
  return kHigh.find(c) != std::u32string_view::npos;
}

bool needs_fallback_font(std::string_view utf8) {
  for (char32_t c : util::to_code_points(utf8)) {
    if (!winansi_representable(c)) return true;
  }
  return false;
}

std::string standard_font_name(const std::optional<std::string>& builtin, bool bold, bool italic) {
  // 0 is regular, 1 bold, 2 italic and 3 both; each table below must keep this order.
  const int style = (bold ? 1 : 0) + (italic ? 2 : 0);
  static constexpr const char* kTimes[] = {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"};
  static constexpr const char* kCourier[] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
  static constexpr const char* kHelvetica[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                               "Helvetica-BoldOblique"};
  // An unset `builtin` equals no string and so falls through to Helvetica.
  if (builtin == "times") return kTimes[style];
  if (builtin == "courier") return kCourier[style];
  return kHelvetica[style];
}

// The text is examined only when neither the document font nor a font file applies: "Łódź" then
// needs a fallback family, "café" does not.
FontSource choose_font_source(bool document_font_covers, bool has_font_file, std::string_view joined_text) {
  if (document_font_covers) return FontSource::document_font;
  if (has_font_file) return FontSource::font_file;
  if (needs_fallback_font(joined_text)) return FontSource::fallback_family;
  return FontSource::standard_font;
}

}  // namespace folvane::edit
