// UTCTime and GeneralizedTime of a certificate's validity as Unix seconds.
#include <string_view>

#include "folvane/bridge/utf8.h"
#include "sign/certificate.h"

namespace folvane::sign {
namespace {

constexpr std::uint8_t kTagUtcTime = 0x17;
constexpr std::uint8_t kTagGeneralizedTime = 0x18;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to the first of a month of the proleptic Gregorian
// calendar (month 1 to 12).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m) {
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Two digits at `at`, or 0 when the text has no full pair there.
std::int64_t pair_at(std::string_view digits, std::size_t at) {
  if (at + 2 > digits.size()) return 0;
  return (digits[at] - '0') * 10 + (digits[at + 1] - '0');
}

}  // namespace

std::optional<std::int64_t> der_time_to_unix(const std::vector<der::DerElement>& validity, std::size_t index) {
  if (index >= validity.size()) return std::nullopt;
  const der::DerElement& time = validity[index];
  if (time.tag != kTagUtcTime && time.tag != kTagGeneralizedTime) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(time.content.data()), time.content.size());
  if (!bridge::is_valid_utf8(text)) return std::nullopt;

  // Fractions of seconds and zone offsets end the digits and are ignored.
  std::size_t run = 0;
  while (run < text.size() && text[run] >= '0' && text[run] <= '9') ++run;
  std::string_view digits = text.substr(0, run);

  std::int64_t year;
  if (time.tag == kTagGeneralizedTime) {
    if (digits.size() < 4) return std::nullopt;
    year = pair_at(digits, 0) * 100 + pair_at(digits, 2);
    digits.remove_prefix(4);
  } else {
    if (digits.size() < 2) return std::nullopt;
    const std::int64_t yy = pair_at(digits, 0);
    year = yy < 50 ? 2000 + yy : 1900 + yy;
    digits.remove_prefix(2);
  }
  const std::int64_t month = pair_at(digits, 0), day = pair_at(digits, 2), hour = pair_at(digits, 4),
                     minute = pair_at(digits, 6), second = pair_at(digits, 8);

  // Out-of-range fields fold over arithmetically (month 13 is January of the
  // next year, day 0 the last day of the month before).
  const std::int64_t months = year * 12 + (month - 1);
  const std::int64_t days = days_from_civil(floor_div(months, 12), months - floor_div(months, 12) * 12 + 1) + (day - 1);
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace folvane::sign
