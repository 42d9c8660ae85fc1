/*
 * Writes text as PDF string tokens and converts between PDF dates and seconds since 1970. Two
 * civil-calendar helpers carry the date arithmetic: pdf_date_utc uses one, pdf_date_moment the
 * other, and pdf_date_display_if_real runs both to test a day before handing its input to
 * pdf_date_display. The three date readers share a shape: trim, drop an optional "D:", count the
 * leading digits, then slice fixed positions. No state is kept between calls.
 */
#include "pdfstr/pdf_strings.h"

#include <chrono>
#include <cstdio>

#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::pdfstr {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Days since 1970-01-01 to the proleptic Gregorian civil date.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // Day zero moves to 0000-03-01, so that a leap day is the last day of its year. For 19787 the
  // steps give era 5, day 8770 of it, year 24 of it and day 4 of that year: 5 March 2024.
  z += 719468;
  // 146097 days make 400 years. Division truncates toward zero, so a negative count is shifted
  // first to round down: -1 falls in era -1, not 0.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil year.
  if (m <= 2) ++y;
}

// Days since 1970-01-01 of a proleptic Gregorian civil date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Months count from March as 0. A day past the end of its month is not refused here but runs on
  // into the next month.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string pdf_text_string(std::string_view text) {
  bool printable = true;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Compared unsigned, the bytes of a non-ASCII character lie above 0x7E, so a single one puts
    // the whole text in hex: "é" becomes <FEFF00E9>.
    if (u < 0x20 || u > 0x7E) {
      printable = false;
      break;
    }
  }
  if (printable) {
    std::string out = "(";
    for (char c : text) {
      if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back(')');
    return out;
  }
  std::string out = "<FEFF";
  char buf[5];
  for (char16_t unit : util::to_utf16(text)) {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(unit));
    out += buf;
  }
  out.push_back('>');
  return out;
}

std::string pdf_date_utc(std::int64_t moment) {
  std::int64_t days = moment / 86400;
  std::int64_t secs = moment % 86400;
  // A negative moment leaves a negative remainder: -1 turns into day -1, second 86399, which is
  // 23:59:59 on 31 December 1969.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "D:%04lld%02u%02u%02u%02u%02uZ", static_cast<long long>(y), m, d,
                static_cast<unsigned>(secs / 3600), static_cast<unsigned>(secs / 60 % 60),
                static_cast<unsigned>(secs % 60));
  return buf;
}

std::string pdf_date_now_utc() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return pdf_date_utc(secs < 0 ? 0 : secs);
}

std::string pdf_date_display(std::string_view input) {
  std::string_view t = util::trim_whitespace(input);
  if (t.substr(0, 2) == "D:") t.remove_prefix(2);
  std::size_t run = 0;
  while (run < t.size() && is_ascii_digit(t[run])) ++run;
  // Year, month and day need eight digits; anything shorter goes back as it came, untrimmed.
  if (t.empty() || run < 8) return std::string(input);

  std::string out;
  out.append(t.substr(6, 2)).append("-").append(t.substr(4, 2)).append("-").append(t.substr(0, 4));
  if (run < 12) return out;
  out.append(" ").append(t.substr(8, 2)).append(":").append(t.substr(10, 2));
  if (run == t.size()) return out;
  const char next = t[run];
  if (next == 'Z') {
    out.append(" UTC");
  } else if (next == '+' || next == '-') {
    // Keeping only digits drops the apostrophes: +01'00' gives 0100 and shows as (UTC+01:00). With
    // fewer than two digits no zone is shown.
    std::string digits;
    for (char c : t.substr(run + 1)) {
      if (is_ascii_digit(c)) digits.push_back(c);
    }
    if (digits.size() >= 2) {
      out.append(" (UTC").push_back(next);
      out.append(digits.substr(0, 2)).append(":").append(digits.size() >= 4 ? digits.substr(2, 2) : "00").append(")");
    }
  }
  return out;
}

std::optional<std::string> pdf_date_display_if_real(std::string_view input) {
  std::string_view t = util::trim_whitespace(input);
  if (t.substr(0, 2) == "D:") t.remove_prefix(2);
  std::size_t run = 0;
  while (run < t.size() && is_ascii_digit(t[run])) ++run;
  // Parts after the year are two digits wide, so an odd run ends halfway through one. The cap of
  // 14 also keeps the limits index below within its three entries.
  if (run < 8 || run > 14 || run % 2 != 0) return std::nullopt;
  const auto two = [&](std::size_t at) { return static_cast<unsigned>((t[at] - '0') * 10 + (t[at + 1] - '0')); };
  const std::int64_t year = std::stoi(std::string(t.substr(0, 4)));
  const unsigned month = two(4), day = two(6);
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  // The round trip exposes a day the month lacks: 30 February 2024 comes back as 1 March.
  civil_from_days(days_from_civil(year, month, day), y, m, d);
  if (m != month || d != day) return std::nullopt;  // the 30th of February and the like
  const unsigned limits[] = {23, 59, 59};
  for (std::size_t at = 8, part = 0; at < run; at += 2, ++part) {
    if (two(at) > limits[part]) return std::nullopt;
  }
  if (run < t.size() && (t[run] == '+' || t[run] == '-')) {
    std::string digits;
    for (char c : t.substr(run + 1)) {
      if (is_ascii_digit(c)) digits.push_back(c);
    }
    if (digits.size() >= 2 && std::stoi(digits.substr(0, 2)) > 23) return std::nullopt;
    if (digits.size() >= 4 && std::stoi(digits.substr(2, 2)) > 59) return std::nullopt;
  }
  return pdf_date_display(input);
}

std::optional<std::int64_t> pdf_date_moment(std::string_view input) {
  std::string_view t = util::trim_whitespace(input);
  if (t.substr(0, 2) == "D:") t.remove_prefix(2);
  std::size_t run = 0;
  while (run < t.size() && run < 14 && is_ascii_digit(t[run])) ++run;
  if (run < 4 || run % 2 != 0) return std::nullopt;
  // Answers the fallback when the run ends before this part, so "2024" alone means 1 January,
  // 00:00:00.
  const auto number = [&](std::size_t at, unsigned fallback) {
    return at + 2 <= run ? static_cast<unsigned>((t[at] - '0') * 10 + (t[at + 1] - '0')) : fallback;
  };
  const std::int64_t year = std::stoi(std::string(t.substr(0, 4)));
  const unsigned month = number(4, 1), day = number(6, 1), hour = number(8, 0), minute = number(10, 0),
                 second = number(12, 0);
  // Second 60 is let through for a leap second and counts as the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::int64_t moment = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  if (run < t.size() && (t[run] == '+' || t[run] == '-')) {
    std::string digits;
    for (char c : t.substr(run + 1)) {
      if (is_ascii_digit(c)) digits.push_back(c);
    }
    if (digits.size() >= 2) {
      const int offset = std::stoi(digits.substr(0, 2)) * 3600 + (digits.size() >= 4 ? std::stoi(digits.substr(2, 2)) * 60 : 0);
      // A zone ahead of UTC reaches the same clock time earlier, so its offset is subtracted:
      // 14:30+01'00' is 13:30 UTC.
      moment += t[run] == '+' ? -offset : offset;
    }
  }
  return moment;
}

}  // namespace folvane::pdfstr
