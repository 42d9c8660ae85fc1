// Text values as PDF string tokens, and PDF dates: written in universal
// time, shown as day-month-year. Pure functions; none fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folvane::pdfstr {

// "(...)" with "(", ")" and "\" escaped when every character is printable
// ASCII; otherwise "<FEFF...>" in UTF-16BE, four upper-case hex digits a unit.
std::string pdf_text_string(std::string_view text);

// "D:YYYYMMDDHHmmSSZ" of seconds since 1970-01-01 UTC.
std::string pdf_date_utc(std::int64_t moment);
std::string pdf_date_now_utc();

// "05-03-2024 14:30 UTC" and the like; the input unchanged when it is not a
// PDF date.
std::string pdf_date_display(std::string_view text);

// pdf_date_display of a PDF date whose every part is in range (a day of
// that month, hours to 23, minutes and seconds to 59, an offset to 23:59);
// nothing for any other text, such as "D:99999999999999+99'99'".
std::optional<std::string> pdf_date_display_if_real(std::string_view text);

// The moment a PDF date names, in seconds since 1970-01-01 UTC (the parts
// left out are their least values, a missing offset is taken as UTC);
// nothing when the text is not a PDF date.
std::optional<std::int64_t> pdf_date_moment(std::string_view text);

}  // namespace folvane::pdfstr
