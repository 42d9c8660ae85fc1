/*
 * Turns the bytes of a font file into an index entry by way of FreeType. read_font_face opens the
 * face, takes family, style and PostScript name from the name table through name_of, then settles
 * bold and italic from the OS/2 table, the post table and finally the wording of the style. A
 * missing table or style name only leads to a fallback, but a face that does not open, is not
 * sfnt-based or has no usable family name gives no entry.
 */
#include "fonts/font_face_reader.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_IDS_H

#include "fonts/free_type_face.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::fonts {
namespace {

constexpr FT_UShort kFamily = 1, kStyle = 2, kPostScript = 6, kTypographicFamily = 16, kTypographicStyle = 17;

// A name record's bytes as UTF-16 big-endian; nothing when they do not
// decode (odd length, a lone surrogate).
std::optional<std::string> decode_utf16be(const FT_Byte* bytes, FT_UInt length) {
  if (length % 2 != 0) return std::nullopt;
  std::u32string text;
  for (FT_UInt i = 0; i < length; i += 2) {
    const char32_t unit = static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // The low half of the pair takes bytes i + 2 and i + 3, so both must lie inside the record.
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (i + 3 >= length) return std::nullopt;
      const char32_t low = static_cast<char32_t>(bytes[i + 2] << 8 | bytes[i + 3]);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      text.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    } else {
      text.push_back(unit);
    }
  }
  return util::to_utf8(text);
}

// The first usable record of a name ID in table order: Unicode platform, or
// Windows with the symbol or Unicode BMP encoding; a blank one is passed over.
std::optional<std::string> name_of(FT_Face face, FT_UShort name_id) {
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName record;
    if (FT_Get_Sfnt_Name(face, i, &record) != 0 || record.name_id != name_id) continue;
    const bool usable = record.platform_id == TT_PLATFORM_APPLE_UNICODE ||
                        (record.platform_id == TT_PLATFORM_MICROSOFT &&
                         (record.encoding_id == TT_MS_ID_SYMBOL_CS || record.encoding_id == TT_MS_ID_UNICODE_CS));
    if (!usable) continue;
    std::optional<std::string> text = decode_utf16be(record.string, record.string_len);
    // A record that fails to decode is passed over like a blank one, so one broken entry does not
    // hide a later good one.
    if (!text || util::trim_whitespace(*text).empty()) continue;
    return text;
  }
  return std::nullopt;
}

std::optional<std::string> name_of(FT_Face face, FT_UShort preferred, FT_UShort otherwise) {
  if (auto name = name_of(face, preferred)) return name;
  return name_of(face, otherwise);
}

// The raw bytes of an sfnt table; empty when the face has none.
std::vector<FT_Byte> raw_table(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  // Without a buffer the call only reports the table's length, which sizes the vector for the
  // second call.
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<FT_Byte> table(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != 0) return {};
  return table;
}

// Only the text is lowered, in its own copy; what must already be lower-case.
bool contains_ascii_lower(std::string text, std::string_view what) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text.find(what) != std::string::npos;
}

}  // namespace

std::optional<IndexedFont> read_font_face(const std::vector<std::uint8_t>& bytes, std::string path) {
  FreeTypeFace ft;
  if (!ft.open(bytes.data(), bytes.size())) return std::nullopt;
  // FreeType also opens formats such as Type 1, which lack the sfnt tables read below.
  if (!FT_IS_SFNT(ft.face)) return std::nullopt;
  IndexedFont font;
  std::optional<std::string> family = name_of(ft.face, kTypographicFamily, kFamily);
  if (!family) return std::nullopt;
  font.path = std::move(path);
  font.family = std::move(*family);
  font.style = name_of(ft.face, kTypographicStyle, kStyle).value_or("Regular");
  font.postscript_name = name_of(ft.face, kPostScript).value_or("");

  const std::vector<FT_Byte> os2 = raw_table(ft.face, TTAG_OS2);
  // The selection flags are bytes 62 and 63, so a shorter table leaves both styles to the
  // fallbacks. Bit 5 is bold and bit 0 italic: 0x0021 sets both.
  if (os2.size() >= 64) {
    const unsigned selection = static_cast<unsigned>(os2[62] << 8 | os2[63]);
    font.bold = (selection & 0x20) != 0;
    font.italic = (selection & 0x01) != 0;
  }
  // The fallbacks only add a style and never clear one; "SemiBold" counts as bold even when the
  // flag is off.
  if (!font.bold) font.bold = contains_ascii_lower(font.style, "bold");
  if (!font.italic) {
    const std::vector<FT_Byte> post = raw_table(ft.face, TTAG_post);
    if (post.size() >= 8) {
      // The italic angle is a big-endian 16.16 fixed-point number at offset 4. A slant to the
      // right is negative, -12 degrees being 0xFFF40000, so the test is for nonzero and not for a
      // sign.
      const std::uint32_t angle = static_cast<std::uint32_t>(post[4]) << 24 | static_cast<std::uint32_t>(post[5]) << 16 |
                                  static_cast<std::uint32_t>(post[6]) << 8 | post[7];
      font.italic = angle != 0;
    }
    if (!font.italic) font.italic = contains_ascii_lower(font.style, "italic");
  }
  return font;
}

}  // namespace folvane::fonts
