// What adding text needs of the core's font services: whether a font
// program can show a text, and the installed font file of a family.
//
// Until the font index of the text engine is built these are answered by a
// stand-in (font_services_standin.cpp): the system font folders through
// fontconfig, coverage from the font program's Unicode character map
// through FreeType.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "folvane/bridge/records.h"

namespace folvane::edit {

// Whether the font program has a glyph for every character of the UTF-8
// text (control characters, which are never drawn, do not count). A
// program FreeType cannot read, or one without a Unicode character map,
// covers nothing.
bool font_program_covers(const std::uint8_t* program, std::size_t size, std::string_view utf8);

// The installed TrueType or OpenType file of a family (and, when `name` is
// not empty, of that full or PostScript name) in the nearest style to bold
// and italic: path, family and style; nothing when the family is not
// installed. Safe to call from any thread.
std::optional<bridge::PdfFontMatch> font_index_lookup(std::string_view name, std::string_view family, bool bold,
                                                      bool italic);

}  // namespace folvane::edit
