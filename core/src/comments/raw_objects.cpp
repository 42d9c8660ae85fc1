/*
 * Finds where PDF objects begin and end in raw text, giving back offsets into that text and no
 * decoded values apart from reference numbers. next_object looks at the first character to choose
 * a scanner, and the array and dictionary readers call it repeatedly, each time from the end of
 * the previous object. Nested containers are stepped over as one object, which keeps both readers
 * at the top level. The offsets hold only as long as the text is unchanged.
 */
#include "comments/raw_objects.h"

#include "incremental/byte_scan.h"
#include "incremental/dict_scan.h"

namespace folvane::comments {
namespace {

using incremental::is_ascii_digit;
using incremental::is_pdf_whitespace;

bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

// White space and comments.
std::size_t skip_blank(std::string_view s, std::size_t pos, std::size_t limit) {
  while (pos < limit) {
    if (is_pdf_whitespace(s[pos])) {
      ++pos;
    } else if (s[pos] == '%') {
      while (pos < limit && s[pos] != '\n' && s[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
  return pos;
}

// A regular token (a number, a keyword) from `pos`.
std::size_t token_end(std::string_view s, std::size_t pos, std::size_t limit) {
  while (pos < limit && !is_pdf_whitespace(s[pos]) && !is_delimiter(s[pos])) ++pos;
  return pos;
}

// Accepts one leading plus sign and then digits alone, so "+12" gives 12 while "-1", "1.5" and an
// empty token give nothing.
std::optional<std::uint64_t> unsigned_token(std::string_view token) {
  if (token.starts_with('+')) token.remove_prefix(1);
  // Nineteen digits reach at most 9999999999999999999, below the 64-bit maximum of about 1.8e19,
  // so the sum below cannot wrap.
  if (token.empty() || token.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : token) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<RawObject> next_object(std::string_view s, std::size_t pos, std::size_t limit) {
  limit = std::min(limit, s.size());
  pos = skip_blank(s, pos, limit);
  if (pos >= limit) return std::nullopt;
  // Cutting the view at the limit keeps the scanners below from finding an end beyond it.
  const std::string_view rest = s.substr(pos, limit - pos);
  const char c = s[pos];
  std::optional<std::size_t> length;
  RawKind kind = RawKind::other;
  // Tested before the single "<", which would otherwise read a dictionary as a hexadecimal string.
  if (rest.starts_with("<<")) {
    length = incremental::dict_end(rest);
    kind = RawKind::dictionary;
  } else if (c == '<') {
    const std::size_t close = rest.find('>');
    if (close != std::string_view::npos) length = close + 1;
    kind = RawKind::string;
  } else if (c == '(') {
    length = incremental::literal_string_end(rest, 0);
    kind = RawKind::string;
  } else if (c == '[') {
    length = incremental::array_end(rest);
    kind = RawKind::array;
  } else if (c == '/') {
    length = token_end(rest, 1, rest.size());
    kind = RawKind::name;
  } else if (c == ']' || c == '>' || c == ')' || c == '{' || c == '}') {
    return std::nullopt;
  } else {
    const std::size_t end = token_end(s, pos, limit);
    RawObject object{pos, end, RawKind::other, {}};
    // "N G R": three tokens, the first two unsigned numbers.
    if (const auto number = unsigned_token(s.substr(pos, end - pos))) {
      const std::size_t g = skip_blank(s, end, limit);
      const std::size_t g_end = token_end(s, g, limit);
      const auto generation = unsigned_token(s.substr(g, g_end - g));
      const std::size_t r = skip_blank(s, g_end, limit);
      // In "12 0 R" at 0, end is 2, g 3, g_end 4 and r 5. The comparisons g > end and r > g_end
      // demand a blank between the tokens, and the token length test keeps s[r] inside the limit.
      // If one test fails, the number alone is the object.
      if (generation && g > end && r > g_end && token_end(s, r, limit) == r + 1 && s[r] == 'R') {
        object = RawObject{pos, r + 1, RawKind::reference, {*number, *generation}};
      }
    }
    return object;
  }
  if (!length) return std::nullopt;
  return RawObject{pos, pos + *length, kind, {}};
}

std::optional<std::vector<RawObject>> array_entries(std::string_view s, std::size_t open) {
  if (open >= s.size() || s[open] != '[') return std::nullopt;
  const auto length = incremental::array_end(s.substr(open));
  if (!length) return std::nullopt;
  // The position of the closing "]", used as limit so that the entries cannot run past it.
  const std::size_t close = open + *length - 1;
  std::vector<RawObject> entries;
  for (std::size_t pos = open + 1;;) {
    const auto entry = next_object(s, pos, close);
    if (!entry) break;
    entries.push_back(*entry);
    pos = entry->end;
  }
  // next_object gives nothing both at the end and at an unreadable entry. Only blanks may remain
  // before the "]", or the whole array is refused rather than returned short.
  if (skip_blank(s, entries.empty() ? open + 1 : entries.back().end, close) != close) return std::nullopt;
  return entries;
}

std::optional<RawObject> dict_value(std::string_view s, std::size_t open, std::string_view key) {
  if (s.compare(open, 2, "<<") != 0) return std::nullopt;
  const auto length = incremental::dict_end(s.substr(open));
  if (!length) return std::nullopt;
  // For "<</NM(a)>>" the length is 10, so close is 8, the first ">" of the final pair.
  const std::size_t close = open + *length - 2;
  for (std::size_t pos = open + 2;;) {
    const auto name = next_object(s, pos, close);
    if (!name || name->kind != RawKind::name) return std::nullopt;
    const auto value = next_object(s, name->end, close);
    if (!value) return std::nullopt;
    // Names are compared as written, slash included, and the first match wins when a key occurs
    // twice.
    if (s.substr(name->begin, name->end - name->begin) == key) return value;
    pos = value->end;
  }
}

}  // namespace folvane::comments
