// Which font new text is set in: the order of preference and the names of
// the PDF standard fonts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace folvane::edit {

// Whether the standard fonts (WinAnsiEncoding) can show the character: code
// points below U+0100 and the 27 characters WinAnsi places at 0x80-0x9F.
bool winansi_representable(char32_t c);
// Whether some character of the UTF-8 text fails that test.
bool needs_fallback_font(std::string_view utf8);

// The installed families tried, in order, for text beyond WinAnsi when no
// font file is given.
inline constexpr std::array<std::string_view, 6> kFallbackFamilies = {"Arial",      "Segoe UI", "Noto Sans",
                                                                       "DejaVu Sans", "Roboto",   "Helvetica"};

// "Times-BoldItalic", "Courier-Oblique", "Helvetica" and so on: "times" and
// "courier" (exactly so) choose those families, anything else Helvetica.
std::string standard_font_name(const std::optional<std::string>& builtin, bool bold, bool italic);

enum class FontSource { document_font, font_file, fallback_family, standard_font };

// The first rule that applies: the document's own font when it was found
// and shows every character; a given font file; an installed fallback
// family for text beyond WinAnsi; else a standard font.
FontSource choose_font_source(bool document_font_covers, bool has_font_file, std::string_view joined_text);

}  // namespace folvane::edit
