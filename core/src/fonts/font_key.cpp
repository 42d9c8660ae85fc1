/*
 * Reduces names to keys that ignore spaces, punctuation and case, and scores how far a font is
 * from a wanted style. Lookups compare keys for equality and then take the lowest score.
 */
#include "fonts/font_key.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "util/unicode_props.h"
#include "util/utf8_codec.h"

namespace folvane::fonts {
namespace {

bool alphanumeric(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string font_key(std::string_view utf8) {
  std::u32string kept;
  for (char32_t c : util::to_code_points(utf8)) {
    if (alphanumeric(c)) kept.push_back(c);
  }
  // A name of nothing but signs gives an empty key, which callers must treat as no name.
  if (kept.empty()) return {};
  return util::full_lower(util::to_utf8(kept));
}

std::uint32_t font_score(bool bold, bool italic, const IndexedFont& entry) {
  std::uint32_t score = 20;
  if (entry.bold == bold) score -= 10;
  if (entry.italic == italic) score -= 10;
  const std::string style = ascii_lower(entry.style);
  // One point only breaks ties between equal flags: for bold upright, "Bold" scores 0, "Condensed
  // Bold" 1 and "Regular" 10.
  if (style != "regular" && style != "bold" && style != "italic" && style != "bold italic") score += 1;
  return score;
}

}  // namespace folvane::fonts
