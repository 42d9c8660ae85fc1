// Appending incremental updates, reading the previous section, blanking old
// objects, and cutting references out of arrays.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <string>

#include "fixtures/tool_run.h"
#include "incremental/live_refs.h"
#include "incremental/update_writer.h"

namespace folvane::incremental {
namespace {

using test::to_bytes;
using test::to_text;

// Reasons are compared word for word, so new wording fails here. An /Encrypt with no value still
// counts as protection, and "1 R" lacks its generation, so /Root counts as absent. The last /Size
// is the largest 64-bit value: one more would wrap to 0, so it must not slip under the limit.
TEST(ReadPreviousSection, RefusalTexts) {
  const struct {
    std::string file;
    const char* reason;
  } cases[] = {
      {"%PDF no keyword", "startxref niet gevonden"},
      {"startxref\n999\n%%EOF\n", "trailer niet gevonden"},
      {"xref\ntrailer\n<< /Size 3 /Root 1 0 R /Encrypt 4 0 R >>\nstartxref\n0\n", "het document is beveiligd"},
      {"xref\ntrailer\n<< /Size 3 /Root 1 0 R /Encrypt>>\nstartxref\n0\n", "het document is beveiligd"},
      {"xref\ntrailer\n<< /Root 1 0 R >>\nstartxref\n0\n", "/Size ontbreekt"},
      {"xref\ntrailer\n<< /Size 3 /Root 1 R >>\nstartxref\n0\n", "/Root ontbreekt"},
      // A new object would be numbered past what readers accept.
      {"xref\ntrailer\n<< /Size 8388608 /Root 1 0 R >>\nstartxref\n0\n", kNoFreeObjectNumbers},
      {"xref\ntrailer\n<< /Size 18446744073709551615 /Root 1 0 R >>\nstartxref\n0\n", kNoFreeObjectNumbers},
  };
  for (const auto& c : cases) {
    auto got = read_previous_section(c.file);
    // An assertion, since std::get below would throw if the file were accepted.
    ASSERT_TRUE(std::holds_alternative<SectionRefusal>(got)) << c.file;
    EXPECT_EQ(std::get<SectionRefusal>(got).reason, c.reason) << c.file;
  }
  // "/EncryptMetadata" is another name, not the /Encrypt entry.
  auto ok = read_previous_section("xref\ntrailer\n<< /Size 3 /Root 1 0 R /EncryptMetadata true >>\nstartxref\n0\n");
  EXPECT_TRUE(std::holds_alternative<PreviousSection>(ok));
  // The last number readers accept is still free.
  auto last = read_previous_section("xref\ntrailer\n<< /Size 8388607 /Root 1 0 R >>\nstartxref\n0\n");
  // /Size is one more than the highest number in use, so a new object here would get 8388607
  // itself.
  EXPECT_TRUE(std::holds_alternative<PreviousSection>(last));
}

TEST(ReadPreviousSection, CarriesRootInfoAndId) {
  // The two spaces inside the /Root reference come back as one, and the ] inside the string (a])
  // must not end the /ID array. The section begins at the first byte, so a startxref of 0 is a
  // real offset here.
  const std::string file = "xref\ntrailer\n<< /Size 9 /Root 1  0 R /Info 5 0 R /ID [(a]) <0A>] >>\nstartxref\n0\n";
  auto got = read_previous_section(file);
  ASSERT_TRUE(std::holds_alternative<PreviousSection>(got));
  const auto& s = std::get<PreviousSection>(got);
  EXPECT_EQ(s.startxref, 0u);
  EXPECT_EQ(s.size, 9u);
  EXPECT_EQ(s.root_ref, "1 0 R");
  EXPECT_EQ(s.info, (ObjectRef{5, 0}));
  EXPECT_EQ(s.id, "[(a]) <0A>]");
}

TEST(AppendUpdate, ObjectsSortedEachItsOwnSubsection) {
  bridge::Bytes file = to_bytes("%PDF-1.4\nbody");
  append_line_break_if_needed(file);
  // Passed out of order to show the sorting. Object 3 starts at 14, after the added line break;
  // its 26 bytes put object 12 at 40, and the 25 bytes of that one put xref at 65, the startxref
  // value.
  const std::string xref = append_objects(file, {{12, 0, "(twelve)"}, {3, 2, "<< /A 1 >>"}});
  append_trailer(file, xref, " /Size 13 /Root 1 0 R /Prev 9");
  EXPECT_EQ(to_text(file),
            "%PDF-1.4\nbody\n"
            "3 2 obj\n<< /A 1 >>\nendobj\n"
            "12 0 obj\n(twelve)\nendobj\n"
            "xref\n3 1\n0000000014 00002 n\r\n12 1\n0000000040 00000 n\r\n"
            "trailer\n<< /Size 13 /Root 1 0 R /Prev 9 >>\nstartxref\n65\n%%EOF\n");
}

TEST(AppendUpdate, LineBreakOnlyWhenMissing) {
  const struct {
    std::string before;
    std::string after;
  } cases[] = {{"", "\n"}, {"a", "a\n"}, {"a\n", "a\n"}, {"a\r", "a\r"}};
  for (const auto& c : cases) {
    bridge::Bytes b = to_bytes(c.before);
    // A lone carriage return already counts as a line break, while an empty file still gets one.
    append_line_break_if_needed(b);
    EXPECT_EQ(to_text(b), c.after);
  }
}

TEST(BlankObject, KeepsTheExtent) {
  bridge::Bytes file = to_bytes("xx5 0 obj\n<< /Title (Old title) >>\nendobj\nyy");
  // The range is half-open, from the 5 after xx to just past endobj: 39 bytes. "5 0 obj null"
  // takes 12 and endobj 6, which leaves 21 spaces, so whatever follows the object keeps its
  // offset.
  const ByteRange range{2, 41};
  ASSERT_TRUE(blank_object(file, range, ObjectRef{5, 0}));
  EXPECT_EQ(to_text(file), "xx5 0 obj null                     endobj\nyy");

  // "5 0 obj<<>>endobj" is 17 bytes: too short for "5 0 obj null" plus 7.
  bridge::Bytes tight = to_bytes("5 0 obj<<>>endobj");
  EXPECT_FALSE(blank_object(tight, ByteRange{0, 17}, ObjectRef{5, 0}));
  // A refusal has to leave the bytes as they were, not partly overwritten.
  EXPECT_EQ(to_text(tight), "5 0 obj<<>>endobj");
  bridge::Bytes exact = to_bytes("5 0 obj<</A>>endobj");  // 19 bytes: just enough
  EXPECT_TRUE(blank_object(exact, ByteRange{0, 19}, ObjectRef{5, 0}));
  EXPECT_EQ(to_text(exact), "5 0 obj null endobj");
}

TEST(RetainLiveRefs, DropsOnlyReferencesToRemovedObjects) {
  QPDF pdf;
  pdf.emptyPDF();
  std::vector<QPDFObjectHandle> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(pdf.makeIndirectObject(QPDFObjectHandle::newInteger(i)));
  QPDFObjectHandle array = QPDFObjectHandle::newArray(
      {objects[0], objects[1], QPDFObjectHandle::newName("/Between"), objects[2], QPDFObjectHandle::newInteger(7)});
  ObjectIdSet removed{objects[1].getObjGen(), objects[2].getObjGen()};
  // The array is changed in place: the second and fourth items go, and the other three keep their
  // order.
  retain_live_refs(array, removed);
  ASSERT_EQ(array.getArrayNItems(), 3);
  EXPECT_EQ(array.getArrayItem(0).getObjGen(), objects[0].getObjGen());
  EXPECT_EQ(array.getArrayItem(1).getName(), "/Between");
  EXPECT_EQ(array.getArrayItem(2).getIntValue(), 7);  // a direct value is never a reference
}

}  // namespace
}  // namespace folvane::incremental
