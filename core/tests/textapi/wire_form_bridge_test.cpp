// The wire form of the text records as the bridge posts them: fields in
// order, with their types.
#include <gtest/gtest.h>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"
#include "text_fixtures/wire_bytes.h"

namespace folvane::test {
namespace {

using bridge::PdfBlockPlacement;
using bridge::PdfTextBlock;
using bridge::PdfTextItem;

// Object 0 is a path; object 1 the one text object.
const TextPage kSubsetLine{"10 10 5 5 re f\nq 0 0.5 0 rg BT /F5 10 Tf 72 700 Td (Subset name) Tj ET Q\n"};

// The rect and family are copied from the decoded reply, so the byte comparison checks their place
// and encoding but not their values; the other fields are literals.
TEST(TextWireForm, TextItem) {
  const u32 doc = open_pdf(text_pdf({kSubsetLine}));
  const Reply r = call(kTextItems, doc, u32{0});
  const auto items = answer<List<PdfTextItem>>(r);
  ASSERT_EQ(items.size(), 1u);
  WireBytes expected;
  // One item in the list, then its index: 1, because the path took 0. The fill 0 0.5 0 comes out
  // as 0xFF008000, since 0.5 * 255 = 127.5 rounds up to 0x80.
  expected.count(1)
      .u32(1)
      .str("Subset name")
      .rect(items[0].rect)
      .str("ABCDEF+Arial")
      .str("Arial")
      .str(items[0].family)
      .boolean(false)
      .boolean(false)
      .f32(10)
      .u32(0xFF008000u)
      .boolean(false)
      .boolean(true)
      .boolean(false)   // serif: no descriptor
      .boolean(false);  // fixed pitch
  // Comparing the whole payload also catches a field added or dropped at the end.
  EXPECT_EQ(Bytes(r.payload().begin(), r.payload().end()), expected.bytes());
}

TEST(TextWireForm, TextBlock) {
  const u32 doc = open_pdf(text_pdf({kSubsetLine}));
  const Reply r = call(kTextBlocks, doc, u32{0});
  const auto blocks = answer<List<PdfTextBlock>>(r);
  ASSERT_EQ(blocks.size(), 1u);
  const PdfTextItem& f = blocks[0].first;
  WireBytes expected;
  // The block's first item stands inline without a count of its own, followed by two counted
  // lists: the object indices, then the lines.
  expected.count(1)
      .u32(1)
      .str("Subset name")
      .rect(f.rect)
      .str("ABCDEF+Arial")
      .str("Arial")
      .str(f.family)
      .boolean(false)
      .boolean(false)
      .f32(10)
      .u32(0xFF008000u)
      .boolean(false)
      .boolean(true)
      .boolean(false)
      .boolean(false)
      .count(1)
      .u32(1)
      .count(1)
      .str("Subset name");
  EXPECT_EQ(Bytes(r.payload().begin(), r.payload().end()), expected.bytes());
}

TEST(TextWireForm, BlockPlacement) {
  const u32 doc = open_pdf(text_pdf({kSubsetLine}));
  const Reply r = call(kBlockPlacement, doc, u32{0}, List<u32>{1});
  const auto p = answer<PdfBlockPlacement>(r);
  WireBytes expected;
  // A single record, so the leading count belongs to its first list. Positions are page fractions,
  // y measured from the top: 72 / 595 is about 0.121 and 1 - 700 / 842 about 0.169. They are
  // worked out in float because the bytes must match to the last bit.
  expected.count(1).f32(72.0f / 595).count(1).f32(1 - 700.0f / 842).f32(12).f32(p.width).f32(10);
  EXPECT_EQ(Bytes(r.payload().begin(), r.payload().end()), expected.bytes());
}

}  // namespace
}  // namespace folvane::test
