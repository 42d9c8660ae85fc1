// PDF string tokens, PDF dates and their display texts.
#include <gtest/gtest.h>

#include "pdfstr/pdf_strings.h"
#include "util/unicode_whitespace.h"

namespace folvane::pdfstr {
namespace {

// Text of printable ASCII becomes a literal string with parentheses and backslashes escaped. One
// character outside that range, even a newline or 0x7F, turns the whole text into hexadecimal
// UTF-16BE behind the mark FEFF. The surrogate case is U+1F600: less 0x10000 it leaves 0xF600,
// whose upper ten bits 0x3D give D83D and lower ten 0x200 give DE00.
TEST(PdfTextString, Forms) {
  const struct {
    const char* text;
    const char* token;
  } cases[] = {
      {"Report (draft)", "(Report \\(draft\\))"},
      {"a\\b", "(a\\\\b)"},
      {"", "()"},
      {"~ tilde and space", "(~ tilde and space)"},
      {"R\xC3\xA9sum\xC3\xA9", "<FEFF005200E900730075006D00E9>"},
      {"a\nb", "<FEFF0061000A0062>"},
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},  // beyond U+FFFF: a surrogate pair
      {"\x7F", "<FEFF007F>"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_text_string(c.text), c.token) << c.text;
}

// Moments before 1970 must round down to the earlier day: -1 is the last second of 31 December
// 1969. 951782400 falls on the leap day of 2000, a century year that has one because 400 divides
// it.
TEST(PdfDateUtc, Moments) {
  const struct {
    std::int64_t moment;
    const char* text;
  } cases[] = {
      {0, "D:19700101000000Z"},
      {-1, "D:19691231235959Z"},
      {951782400, "D:20000229000000Z"},
      {1709649007, "D:20240305143007Z"},
      {-86400, "D:19691231000000Z"},
      {253402300799, "D:99991231235959Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_date_utc(c.moment), c.text) << c.moment;
  // The clock's value can't be known here, so only the shape is checked: "D:", fourteen digits and
  // "Z" make 17 characters.
  const std::string now = pdf_date_now_utc();
  EXPECT_EQ(now.size(), 17u);
  EXPECT_EQ(now.substr(0, 2), "D:");
  EXPECT_EQ(now.back(), 'Z');
}

// This display checks shape and not ranges, so month 13 and hour 25 come through. The time appears
// only when hour and minutes are both there, and an incomplete offset such as "+1" is dropped.
// Text without a full date comes back untouched, its spaces included, while a date is found even
// between Unicode spaces.
TEST(PdfDateDisplay, Texts) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"D:20240305143007Z", "05-03-2024 14:30 UTC"},
      {"D:20240305143007+01'00'", "05-03-2024 14:30 (UTC+01:00)"},
      {"D:20240305143007-05", "05-03-2024 14:30 (UTC-05:00)"},
      {"D:20240305143007+1", "05-03-2024 14:30"},
      {"D:20240305", "05-03-2024"},
      {"D:2024030514Z", "05-03-2024"},
      {"D:202403051430", "05-03-2024 14:30"},
      {"D:2024", "D:2024"},
      {"", ""},
      {"  D:2024 ", "  D:2024 "},
      {"20240305143007Z", "05-03-2024 14:30 UTC"},
      {" \xC2\xA0" "D:20240305143007Z\xE3\x80\x80", "05-03-2024 14:30 UTC"},
      {"D:20241399250000X", "99-13-2024 25:00"},
      {"gisteren", "gisteren"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_date_display(c.in), c.out) << c.in;
}

// A signature's date is shown only when it names a moment that exists.
TEST(PdfDateDisplay, OnlyRealDates) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"D:20240305143007+01'00'", "05-03-2024 14:30 (UTC+01:00)"},
      {"D:20240229235959Z", "29-02-2024 23:59 UTC"},
      {"D:20240305", "05-03-2024"},
      {"D:99999999999999+99'99'", std::nullopt},  // "99-99-9999 99:99 (UTC+99:99)"
      {"D:20261314256100Z", std::nullopt},         // "14-13-2026 25:61"
      {"D:20230229120000Z", std::nullopt},
      {"D:20240431", std::nullopt},
      {"D:20240305240000Z", std::nullopt},
      {"D:20240305235960Z", std::nullopt},
      {"D:20240305143007+24'00'", std::nullopt},
      {"D:20240305143007-01'60'", std::nullopt},
      {"D:2024030514300", std::nullopt},
      {"D:202403051430070", std::nullopt},
      {"D:2024", std::nullopt},
      {"gisteren", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_date_display_if_real(c.in), c.out) << c.in;
}

// The moment a PDF date names (the signing time when a signature carries
// none of its own): offsets move it to UTC, missing parts are their least.
TEST(PdfDateMoment, Moments) {
  // The offset is subtracted: 15:30:07 at +01:00 and 09:30:07 at -05:00 are both 14:30:07 UTC. A
  // bare date means midnight, and a bare year the first of January.
  const struct {
    const char* in;
    std::optional<std::int64_t> moment;
  } cases[] = {
      {"D:20240305143007Z", 1709649007},
      {"D:20240305153007+01'00'", 1709649007},
      {"D:20240305093007-05'00", 1709649007},
      {"20240305143007", 1709649007},
      {"D:20240305", 1709596800},
      {"D:2024", 1704067200},
      {"D:19700101000000Z", 0},
      {"D:20241399250000Z", std::nullopt},
      {"D:202", std::nullopt},
      {"gisteren", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_date_moment(c.in), c.moment) << c.in;
  EXPECT_EQ(pdf_date_moment(pdf_date_utc(1709649007)), 1709649007);
}

TEST(UnicodeWhitespace, Set) {
  // Both ends of the run 0x2000 to 0x200A are here; their neighbours 0x1FFF and 0x200B are in the
  // list that must fail.
  for (char32_t c : {0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(util::is_unicode_whitespace(c)) << std::hex << unsigned(c);
  }
  // ASCII space and tab are outside this set, so a caller that wants them too has to test for them
  // itself.
  for (char32_t c : {0x20, 0x09, 0x200B, 0x1FFF, 0x200C, 0xFEFF, 0x41}) {
    EXPECT_FALSE(util::is_unicode_whitespace(c)) << std::hex << unsigned(c);
  }
}

}  // namespace
}  // namespace folvane::pdfstr
