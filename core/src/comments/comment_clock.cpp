/*
 * Turns a moment into the two texts a comment edit needs, a PDF date and a hexadecimal token.
 */
#include "comments/comment_clock.h"

#include <cstdint>
#include <cstdio>

#include "pdfstr/pdf_strings.h"

namespace folvane::comments {

CommentClock system_comment_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

std::string comment_date_text(Moment moment) {
  // floor rounds down before 1970 as well: half a second before it gives -1, where a plain cast
  // would give 0.
  const auto secs = std::chrono::floor<std::chrono::seconds>(moment.time_since_epoch()).count();
  // pdf_date_utc ends in "Z"; comments carry the zero offset after it.
  return pdfstr::pdf_date_utc(static_cast<std::int64_t>(secs)) + "00'00'";
}

std::string time_token(Moment moment) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
  // 64 bits take at most 16 digits and the NUL; 255 ns gives "ff".
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(ns > 0 ? ns : 0));
  return text;
}

}  // namespace folvane::comments
