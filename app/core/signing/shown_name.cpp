/*
 * Rewrites a text one UTF-16 unit at a time; this is enough because each character looked for fits
 * in one unit, and surrogate pairs pass unchanged.
 */
#include "core/signing/shown_name.h"

namespace folvane::app {
namespace {

bool breaksLine(char16_t c) {
  return c == u'\t' || c == u'\n' || c == 0x0B || c == 0x0C || c == u'\r' || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

bool layoutControl(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString shownName(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool spaced = false;
  for (const QChar q : text) {
    const char16_t c = q.unicode();
    // Must come before layoutControl, which also matches tab and LF and would write them as
    // [U+0009] and [U+000A].
    if (breaksLine(c)) {
      if (!spaced) out += u' ';
      spaced = true;
      continue;
    }
    spaced = false;
    if (layoutControl(c)) {
      out += QStringLiteral("[U+%1]").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0')).toUpper();
    } else {
      out += q;
    }
  }
  return out;
}

}  // namespace folvane::app
