// PDF/A detection over raw bytes.
#include <gtest/gtest.h>

#include <string>

#include "meta/pdfa_scan.h"

namespace folvane::meta {
namespace {

// The span only borrows the string's bytes, so the string has to live until the scan returns.
std::optional<std::string> scan(const std::string& s) {
  return pdfa_scan(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

// This is the element form with the part before the conformance; rows that need another form or
// order spell it out themselves.
std::string packet(const std::string& part, const std::string& conformance) {
  return "<rdf:Description><pdfaid:part>" + part + "</pdfaid:part><pdfaid:conformance>" + conformance +
         "</pdfaid:conformance></rdf:Description>";
}

TEST(PdfaScan, Table) {
  // At 3000 bytes the filler exceeds the 2048-byte reach for a conformance, so what stands on one
  // side of it can't be paired with a part on the other.
  const std::string filler(3000, 'x');
  // A part counts from 1 to 4 after trimming and number parsing, so "+01" gives 1 while 0, 5 and
  // 256 give nothing. A conformance counts only as a single letter and is put in upper case;
  // otherwise the part is reported alone. Two rows look alike but differ: a last name without a
  // value is passed over for an earlier one, whereas a last value that is present but invalid ends
  // the search with no result.
  const struct {
    const char* what;
    std::string bytes;
    std::optional<std::string> want;
  } cases[] = {
      {"element form", "%PDF-1.7 " + packet("2", "B"), "PDF/A-2B"},
      {"attribute form, mixed quotes", "<rdf:Description pdfaid:part=\"1\" pdfaid:conformance='a'/>", "PDF/A-1A"},
      {"attribute with spaces around =", "pdfaid:part \t=\r\n '3' pdfaid:conformance = \"u\"", "PDF/A-3U"},
      {"attribute written as element content after =", "pdfaid:part=>4<", "PDF/A-4"},
      {"no conformance", "<pdfaid:part>3</pdfaid:part>", "PDF/A-3"},
      {"conformance of two letters", packet("3", "AB"), "PDF/A-3"},
      {"conformance a digit", packet("2", "1"), "PDF/A-2"},
      {"part with plus and zero", packet("+01", "b"), "PDF/A-1B"},
      {"part padded with white space", "<pdfaid:part>\n 2 \xE3\x80\x80</pdfaid:part>", "PDF/A-2"},
      {"part 0", packet("0", "B"), std::nullopt},
      {"part 5", packet("5", "B"), std::nullopt},
      {"part 256", packet("256", "B"), std::nullopt},
      {"part not a number", packet("twee", "B"), std::nullopt},
      {"part a lone plus", packet("+", "B"), std::nullopt},
      {"empty part", packet(" ", "B") , std::nullopt},
      {"no identification", "%PDF-1.7 nothing here", std::nullopt},
      {"value more than 64 bytes after the name", "<pdfaid:part" + std::string(70, ' ') + ">2<", std::nullopt},
      {"value cut off by the window", "<pdfaid:part>" + std::string(60, '1'), std::nullopt},
      {"invalid UTF-8 value", "<pdfaid:part>2\xC3\x28</pdfaid:part>", std::nullopt},
      {"the last packet wins", packet("1", "A") + filler + packet("3", "U"), "PDF/A-3U"},
      {"a later name without a value is skipped", packet("2", "B") + " pdfaid:part ???", "PDF/A-2B"},
      {"a bad last value is not retried earlier", packet("2", "B") + filler + packet("9", "A"), std::nullopt},
      {"conformance beyond 2048 bytes is not seen",
       "<pdfaid:part>2</pdfaid:part>" + filler + "<pdfaid:conformance>B</pdfaid:conformance>", "PDF/A-2"},
      {"conformance before the part, within reach", "<pdfaid:conformance>B</pdfaid:conformance><pdfaid:part>1</pdfaid:part>",
       "PDF/A-1B"},
  };
  for (const auto& c : cases) EXPECT_EQ(scan(c.bytes), c.want) << c.what;
}

TEST(PdfaScan, PropertyValueSkipsClosingTagsAndKeepsPosition) {
  // The name occurs three times, and the first and last are closing tags. A search from either end
  // therefore meets a closing tag first and has to pass over it.
  const std::string s = "ab</pdfaid:part> <pdfaid:part> 7 </pdfaid:part>";
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  // The flag picks the direction: true asks for the last occurrence that has a value, false for
  // the first.
  const auto last = xmp_property_value(bytes, "pdfaid:part", true);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->value, "7");
  // The position is that of the name itself, one past the "<". Here the bracket is at 17, so the
  // position is 18.
  EXPECT_EQ(last->position, s.find("<pdfaid:part>") + 1);
  const auto first = xmp_property_value(bytes, "pdfaid:part", false);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->position, last->position) << "the closing tag before it is skipped";
}

}  // namespace
}  // namespace folvane::meta
