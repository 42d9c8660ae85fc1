// Embedded OpenType fonts stored as what they are. PDFium embeds every font
// program an edit loads as a TrueType CID font (/CIDFontType2, the program in
// /FontFile2), also an OpenType program with CFF outlines ("OTTO", as
// Debian's URW and TeX Gyre .otf files are). That is no TrueType program:
// readers warn about the mismatch and some draw a substitute font instead.
// In a saved file such a font is a /CIDFontType0 font whose descriptor holds
// the program as /FontFile3 with /Subtype /OpenType.
#pragma once

#include <optional>
#include <span>

#include "folvane/bridge/types.h"

namespace folvane::save {

// Whether an OpenType program's CFF outlines are name-keyed: a CID font's
// codes (PDFium's glyph indices) then select its glyphs directly. False for
// a CID-keyed CFF (its charset maps codes to glyphs), a TrueType program and
// anything unreadable.
bool opentype_cff_by_glyph_index(std::span<const std::uint8_t> program);

// The saved file with every PDFium-made CID font whose /FontFile2 holds a
// name-keyed OpenType CFF program stored as above, written anew by qpdf;
// nothing when the file has no such font or cannot be read (it then stays
// as PDFium wrote it: readable, only not as its fonts should be).
std::optional<bridge::Bytes> with_opentype_fonts_as_cff(const bridge::Bytes& saved);

}  // namespace folvane::save
