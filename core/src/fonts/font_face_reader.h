// Reading the names and style flags of a TrueType or OpenType font file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fonts/font_key.h"

namespace folvane::fonts {

// The index entry of face 0 of the font file's bytes, with `path` as given;
// nothing when FreeType cannot parse it or it names no family on the
// Unicode or Windows platform.
std::optional<IndexedFont> read_font_face(const std::vector<std::uint8_t>& bytes, std::string path);

}  // namespace folvane::fonts
