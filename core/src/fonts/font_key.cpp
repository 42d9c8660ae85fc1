#include "fonts/font_key.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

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
  if (kept.empty()) return {};
  const std::vector<char16_t> units = util::to_utf16(util::to_utf8(kept));
  UErrorCode status = U_ZERO_ERROR;
  // Full lower-casing may grow the text; ask for the length first.
  const int32_t length = u_strToLower(nullptr, 0, reinterpret_cast<const UChar*>(units.data()),
                                      static_cast<int32_t>(units.size()), "", &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return util::to_utf8(kept);
  std::u16string lower(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strToLower(reinterpret_cast<UChar*>(lower.data()), length, reinterpret_cast<const UChar*>(units.data()),
               static_cast<int32_t>(units.size()), "", &status);
  if (U_FAILURE(status)) return util::to_utf8(kept);
  std::string out;
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &written, reinterpret_cast<const UChar*>(lower.data()), length, &status);
  out.resize(static_cast<std::size_t>(written));
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), written, nullptr, reinterpret_cast<const UChar*>(lower.data()), length, &status);
  return U_FAILURE(status) ? util::to_utf8(kept) : out;
}

std::uint32_t font_score(bool bold, bool italic, const IndexedFont& entry) {
  std::uint32_t score = 20;
  if (entry.bold == bold) score -= 10;
  if (entry.italic == italic) score -= 10;
  const std::string style = ascii_lower(entry.style);
  if (style != "regular" && style != "bold" && style != "italic" && style != "bold italic") score += 1;
  return score;
}

}  // namespace folvane::fonts
