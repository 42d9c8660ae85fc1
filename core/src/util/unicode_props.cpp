/*
 * Answers questions about single code points from ICU's property tables and lower-cases whole
 * UTF-8 strings. The single-character functions keep no state and can be called in any order.
 * full_lower goes from UTF-8 to UTF-16, lower-cases there and comes back, measuring each result
 * before it is written.
 */
#include "util/unicode_props.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include "util/utf8_codec.h"

namespace folvane::util {

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_upper(char32_t c) { return u_isupper(static_cast<UChar32>(c)); }

bool is_lower(char32_t c) { return u_islower(static_cast<UChar32>(c)); }

bool is_alphanumeric(char32_t c) {
  if (is_alphabetic(c)) return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  // The number categories add what Alphabetic lacks: the digit 7 (Nd) and ½ (No) pass here.
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

char32_t simple_lower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

bool is_unspaced_script(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  UErrorCode status = U_ZERO_ERROR;
  switch (uscript_getScript(code, &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_KATAKANA_OR_HIRAGANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_YI:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
    case USCRIPT_TAI_LE:
    case USCRIPT_NEW_TAI_LUE:
    case USCRIPT_LANNA:
    case USCRIPT_TAI_VIET:
      return U_SUCCESS(status);
    // Characters shared between scripts carry no script of their own, so the line-breaking class
    // decides: "ー" is a conditional Japanese starter and passes.
    case USCRIPT_COMMON: {
      // Fullwidth digits have the ideographic class and would pass the test below.
      if (u_charType(code) == U_DECIMAL_DIGIT_NUMBER) return false;
      const auto line_break = u_getIntPropertyValue(code, UCHAR_LINE_BREAK);
      return line_break == U_LB_IDEOGRAPHIC || line_break == U_LB_CONDITIONAL_JAPANESE_STARTER ||
             line_break == U_LB_COMPLEX_CONTEXT;
    }
    default:
      return false;
  }
}

// The mask has one bit set, for the character's own category; symbols such as + and $ are not in
// the P group.
bool is_punctuation(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0; }

std::string full_lower(std::string_view utf8) {
  const std::vector<char16_t> units = to_utf16(utf8);
  if (units.empty()) return std::string(utf8);
  UErrorCode status = U_ZERO_ERROR;
  // Full lower-casing may grow the text; ask for the length first.
  const int32_t length = u_strToLower(nullptr, 0, reinterpret_cast<const UChar*>(units.data()),
                                      static_cast<int32_t>(units.size()), "", &status);
  // With no room given, the overflow error is the expected answer and the length is still valid;
  // other errors are real.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string(utf8);
  std::u16string lower(static_cast<std::size_t>(length), u'\0');
  // ICU functions return at once when handed a failed status, so it is cleared before each call.
  status = U_ZERO_ERROR;
  // İ (two UTF-8 bytes, one unit) becomes i and a combining dot: two units, then three bytes. The
  // buffer has no room for a final NUL, which ICU reports as a warning that U_FAILURE does not
  // count.
  u_strToLower(reinterpret_cast<UChar*>(lower.data()), length, reinterpret_cast<const UChar*>(units.data()),
               static_cast<int32_t>(units.size()), "", &status);
  if (U_FAILURE(status)) return std::string(utf8);
  std::string out;
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &written, reinterpret_cast<const UChar*>(lower.data()), length, &status);
  out.resize(static_cast<std::size_t>(written));
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), written, nullptr, reinterpret_cast<const UChar*>(lower.data()), length, &status);
  return U_FAILURE(status) ? std::string(utf8) : out;
}

}  // namespace folvane::util
