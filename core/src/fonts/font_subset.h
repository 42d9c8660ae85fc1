// A font program cut down to the glyphs a text needs, for embedding: only
// the glyphs its characters map to (and .notdef) stay, without layout tables
// or hinting, and the PostScript name carries a subset tag: six capitals and
// "+" before the name, the same six for the same glyphs of the same font.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "folvane/bridge/types.h"
#include "util/expected.h"

namespace folvane::fonts {

// The subset of a TrueType or OpenType program for the characters of the
// UTF-8 `text`; the error is a Dutch description.
util::Expected<bridge::Bytes, std::string> subset_font_program(std::span<const std::uint8_t> program,
                                                               std::string_view text);

// The tag of a subset: six capitals from the bytes.
std::string subset_tag(std::span<const std::uint8_t> bytes);

// A copy of a font's name table whose PostScript name (name 6) is `name`:
// the other names as they were, name 6 in Windows Unicode and Macintosh
// Roman records. Nothing when the table cannot be read.
std::optional<bridge::Bytes> name_table_with_postscript_name(std::span<const std::uint8_t> table,
                                                             std::string_view name);

}  // namespace folvane::fonts
