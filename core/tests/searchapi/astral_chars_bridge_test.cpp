// Characters beyond U+FFFF, which PDFium's text page reports as two UTF-16
// halves at two character indices: words, hits and selections hold the
// character itself, not two spaces in its place.
#include <gtest/gtest.h>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::PdfSearchHit;
using bridge::PdfTextSelection;

// U+1D400 MATHEMATICAL BOLD CAPITAL A, as /F10 shows code 65.
const std::string kBoldA = "\xF0\x9D\x90\x80";

TEST(AstralCharsBridge, PairedHalvesReadAsOneCharacter) {
  const u32 doc = open_pdf(text_pdf({TextPage{"BT /F10 12 Tf 72 700 Td (xAAy zA) Tj ET\n"}}));

  List<std::string> words;
  for (const PdfSearchHit& w : answer<List<PdfSearchHit>>(call(kPageWords, doc, u32{0}))) {
    words.push_back(w.match);
    EXPECT_EQ(w.rects.size(), 1u) << w.match;
  }
  EXPECT_EQ(words, (List<std::string>{"x" + kBoldA + kBoldA + "y", "z" + kBoldA}));

  const auto hits = answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, kBoldA + "y", false));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].before, "x" + kBoldA);
  EXPECT_EQ(hits[0].match, kBoldA + "y");
  EXPECT_EQ(hits[0].after, " z" + kBoldA);
  ASSERT_EQ(hits[0].rects.size(), 1u);

  const auto all = answer<PdfTextSelection>(call(kSelectAllText, doc, u32{0}));
  EXPECT_EQ(all.text, "x" + kBoldA + kBoldA + "y z" + kBoldA);
  // From the right half of the last character to the left of the page: the
  // whole line, whichever half the end point falls on.
  const auto picked = answer<PdfTextSelection>(call(kSelectText, doc, u32{0}, 0.0f, 0.16f, 1.0f, 0.16f));
  EXPECT_EQ(picked.text, all.text);
}

}  // namespace
}  // namespace folvane::test
