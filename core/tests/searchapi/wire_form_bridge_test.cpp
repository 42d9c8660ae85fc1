// The wire form of the search records as the bridge posts them: fields in
// order, with their types.
#include <gtest/gtest.h>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"
#include "text_fixtures/wire_bytes.h"

namespace folvane::test {
namespace {

using bridge::PdfSearchHit;
using bridge::PdfTextHit;
using bridge::PdfTextSelection;

// Each test decodes a reply with answer, then builds the expected payload by hand with WireBytes
// and compares the octets. The rectangles come from the decoded answer, so their values are not
// tested here; the counts, the texts and the order of the fields are. A field order changed alike
// in encoder and decoder would still fail.
const TextPage kLine{"BT /F1 12 Tf 72 700 Td (one two three) Tj ET\n"};

TEST(SearchWireForm, SearchHit) {
  const u32 doc = open_pdf(text_pdf({kLine}));
  const Reply r = call(kSearchPage, doc, u32{0}, std::string("TWO"), true);
  const auto hits = answer<List<PdfSearchHit>>(r);
  ASSERT_EQ(hits.size(), 1u);
  ASSERT_EQ(hits[0].rects.size(), 1u);
  WireBytes expected;
  // One hit, one rectangle, then the text before, the match and the text after. The match has the
  // page's spelling, "two", not that of the query "TWO".
  expected.count(1).count(1).rect(hits[0].rects[0]).str("one ").str("two").str(" three");
  EXPECT_EQ(Bytes(r.payload().begin(), r.payload().end()), expected.bytes());
}

TEST(SearchWireForm, WordList) {
  const u32 doc = open_pdf(text_pdf({kLine}));
  const Reply r = call(kPageWords, doc, u32{0});
  const auto words = answer<List<PdfSearchHit>>(r);
  ASSERT_EQ(words.size(), 3u);
  WireBytes expected;
  expected.count(3);
  const char* names[] = {"one", "two", "three"};
  // A word uses the same record as a search hit, with the texts before and after left empty but
  // still written.
  for (std::size_t i = 0; i < 3; ++i) expected.count(1).rect(words[i].rects[0]).str("").str(names[i]).str("");
  EXPECT_EQ(Bytes(r.payload().begin(), r.payload().end()), expected.bytes());
}

TEST(SearchWireForm, TextSelection) {
  const u32 doc = open_pdf(text_pdf({kLine}));
  const Reply r = call(kSelectAllText, doc, u32{0});
  const auto all = answer<PdfTextSelection>(r);
  ASSERT_EQ(all.rects.size(), 1u);
  WireBytes expected;
  expected.str("one two three").count(1).rect(all.rects[0]);
  EXPECT_EQ(Bytes(r.payload().begin(), r.payload().end()), expected.bytes());
}

TEST(SearchWireForm, TextHit) {
  // The empty first page puts the hit on page index 1, so the page field is seen with a value
  // other than zero.
  const u32 doc = open_pdf(text_pdf({{""}, kLine}));
  const Reply r = call(kFindText, doc, std::string("three"), false);
  const auto hits = answer<List<PdfTextHit>>(r);
  ASSERT_EQ(hits.size(), 1u);
  WireBytes expected;
  expected.count(1).u32(1).rect(hits[0].rect);
  EXPECT_EQ(Bytes(r.payload().begin(), r.payload().end()), expected.bytes());
}

}  // namespace
}  // namespace folvane::test
