// The kind of a file's last cross-reference section, and the binary entries
// of an appended cross-reference stream.
#include <gtest/gtest.h>

#include <string>

#include "incremental/xref_section.h"

namespace folvane::incremental {
namespace {

TEST(SectionKind, Cases) {
  const struct {
    std::string file;
    // Offset 5 is the byte right after "%PDF\n". The last two cases point inside the header and
    // past the end of the file, and both must give unknown instead of a read out of bounds.
    std::uint64_t offset;
    SectionKind kind;
  } cases[] = {
      {"%PDF\nxref\n0 1\n", 5, SectionKind::table},
      {"%PDF\n9 0 obj\n<< /Type /XRef /Size 10 >>\nstream\n", 5, SectionKind::stream},
      {"%PDF\n9 0 obj<</Type/XRef/Size 10>>stream\n", 5, SectionKind::stream},
      {"%PDF\n\n12 0 obj\n<< /Size 13 /Type\n/XRef >>\nstream\n", 5, SectionKind::stream},  // white space first
      {"%PDF\n9 0 obj\n<< /Type /XRefs /Size 10 >>\nstream\n", 5, SectionKind::unknown},
      {"%PDF\n9 0 obj\n<< /Type /Page /XRef 1 >>\n", 5, SectionKind::unknown},
      {"%PDF\n9 0 obj\n<< /Type /XRef /Size 10\n", 5, SectionKind::unknown},  // never closed
      {"%PDF\n90 obj\n<< /Type /XRef >>\n", 5, SectionKind::unknown},
      {"%PDF\nxref\n", 2, SectionKind::unknown},
      {"%PDF\nxref\n", 99, SectionKind::unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(section_kind(c.file, c.offset), c.kind) << c.file;
}

TEST(XrefStreamSection, ListsItselfWithTheNarrowestWidths) {
  // The largest offset, 70200, needs three octets and generation 3 needs one, hence /W [1 3 1].
  // Four entries of five octets make /Length 20. The stream's own number 14 joins 12 and 13 in one
  // run, so /Index reads 5 1 12 3, and /Size is 14 + 1.
  const std::string text = xref_stream_section({{12, 0, 70000}, {5, 3, 300}, {13, 0, 70100}}, 70200, 14, " /Root 1 0 R");
  const std::string head = "14 0 obj\n<< /Type /XRef /Size 15 /W [1 3 1] /Index [5 1 12 3] /Length 20 /Root 1 0 R >>\nstream\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  // The length is passed explicitly because the data holds zero octets, and a plain literal would
  // end at the first of them.
  const std::string expected_data("\x01\x00\x01\x2C\x03"    // 5 3 at 300
                                  "\x01\x01\x11\x70\x00"    // 12 at 70000
                                  "\x01\x01\x11\xD4\x00"    // 13 at 70100
                                  "\x01\x01\x12\x38\x00",   // 14, the stream, at 70200
                                  20);
  EXPECT_EQ(text.substr(head.size(), 20), expected_data);
  EXPECT_EQ(text.substr(head.size() + 20), "\nendstream\nendobj\nstartxref\n70200\n%%EOF\n");
}

}  // namespace
}  // namespace folvane::incremental
