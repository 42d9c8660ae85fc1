// Stand-in for the text engine's font index and coverage test: the system
// font folders through fontconfig, coverage through FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>

#include "edit/font_services.h"
#include "util/utf8_codec.h"

namespace folvane::edit {
namespace {

// Folds only the ASCII letters, so other bytes of a UTF-8 name must match exactly: "ARIAL" equals
// "Arial", but "É" differs from "é".
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whether any value of a string property of the pattern equals `want`.
bool has_value(FcPattern* pattern, const char* property, std::string_view want) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, property, i, &value) == FcResultMatch; ++i) {
    if (equal_ignoring_case(reinterpret_cast<const char*>(value), want)) return true;
  }
  return false;
}

// Takes the first value of the property; a missing one becomes an empty string, which
// font_index_lookup treats as no match when it is the path.
std::string string_of(FcPattern* pattern, const char* property) {
  FcChar8* value = nullptr;
  return FcPatternGetString(pattern, property, 0, &value) == FcResultMatch ? reinterpret_cast<const char*>(value)
                                                                            : "";
}

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// font_index_lookup holds this from FcInit to its return, so its fontconfig calls run one at a
// time.
std::mutex g_fontconfig_mu;

}  // namespace

bool font_program_covers(const std::uint8_t* program, std::size_t size, std::string_view utf8) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool covered = false;
  // FreeType reads from `program` without copying it, so the bytes must stay in place until
  // FT_Done_Face.
  if (size > 0 && FT_New_Memory_Face(library, program, static_cast<FT_Long>(size), 0, &face) == 0) {
    // Starts from whether a Unicode map exists: with one, an empty text counts as covered; without
    // one the loop stops at once.
    covered = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    for (char32_t c : util::to_code_points(utf8)) {
      if (!covered) break;
      if (c < 0x20 || c == 0x7F) continue;
      covered = FT_Get_Char_Index(face, c) != 0;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return covered;
}

std::optional<bridge::PdfFontMatch> font_index_lookup(std::string_view name, std::string_view family, bool bold,
                                                      bool italic) {
  std::lock_guard<std::mutex> lock(g_fontconfig_mu);
  if (!FcInit()) return std::nullopt;
  const std::string family_text(family);
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family_text.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions must come before FcFontMatch: the configuration's rules first, then
  // defaults for what is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch) return std::nullopt;

  // fontconfig always answers some font; only the family itself counts.
  if (!has_value(match.get(), FC_FAMILY, family)) return std::nullopt;
  // The name is not part of the pattern and only filters the result: "Arial-BoldMT" asked for
  // without bold finds nothing when the match is the regular face.
  if (!name.empty() && !has_value(match.get(), FC_FULLNAME, name) && !has_value(match.get(), FC_POSTSCRIPT_NAME, name)) {
    return std::nullopt;
  }
  // PDFium embeds TrueType and OpenType programs; the first face of a file.
  const std::string format = string_of(match.get(), FC_FONTFORMAT);
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  // The result carries a path but no face index, so a later face of a collection could not be
  // named to the caller.
  if ((format != "TrueType" && format != "CFF") || index != 0) return std::nullopt;
  const std::string path = string_of(match.get(), FC_FILE);
  if (path.empty()) return std::nullopt;
  // The family returned is the font's first, which may differ from the one asked for in case or be
  // another of its names.
  return bridge::PdfFontMatch{path, string_of(match.get(), FC_FAMILY), string_of(match.get(), FC_STYLE)};
}

}  // namespace folvane::edit
