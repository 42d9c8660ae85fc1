// How font and family names are compared, and how well an indexed font
// fits the wanted style.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace folvane::fonts {

// One font file of the index.
struct IndexedFont {
  std::string path;             // as found while walking the folders
  std::string family;           // never empty or all white space
  std::string style;            // "Regular" when the file names none
  std::string postscript_name;  // empty when the file names none
  bool bold = false;
  bool italic = false;
};

// The comparison key of a font or family name: its alphabetic and numeric
// characters (any script), lower-cased with the full Unicode mapping.
// "Arial-BoldMT" gives "arialboldmt", "Segoe UI" gives "segoeui".
std::string font_key(std::string_view utf8);

// Lower is better: 20, less 10 for each of bold and italic that matches,
// plus 1 unless the style is plainly one of regular, bold, italic or bold
// italic.
std::uint32_t font_score(bool bold, bool italic, const IndexedFont& entry);

}  // namespace folvane::fonts
