// Pages whose boxes and rotation come from the page tree rather than from
// the page itself: words, found rectangles and text items fall where they
// fall on a page that carries the same boxes itself.
#include <gtest/gtest.h>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::PdfNormRect;
using bridge::PdfSearchHit;
using bridge::PdfTextHit;
using bridge::PdfTextItem;

// Builds a one-page document twice, once with boxes and rotation on the page and once with them
// moved to the root of the page tree, and requires the same answers from both. The test makes its
// variants from this page, inherited() rewrites the bytes of each, and answers_for() opens a
// document and collects words, found text and text items. Rectangles are then compared pair by
// pair, after the counts have been checked.
const TextPage kPage{"BT /F1 12 Tf 72 700 Td (Inherited boxes keep words) Tj ET\n"
                     "BT /F2 16 Tf 300 400 Td (in place) Tj ET\n"};

// The one-page document with the page's /MediaBox, /CropBox and /Rotate
// moved up to the root of the page tree.
std::vector<std::uint8_t> inherited(const std::vector<std::uint8_t>& own) {
  QPDF pdf;
  // QPDF reads from this memory without copying it, so the bytes must outlive the QPDF object.
  pdf.processMemoryFile("own", reinterpret_cast<const char*>(own.data()), own.size());
  QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
  // Takes the first kid to be the page itself, which holds for a one-page document with a flat
  // page tree.
  QPDFObjectHandle page = root.getKey("/Kids").getArrayItem(0);
  for (const char* key : {"/MediaBox", "/CropBox", "/Rotate"}) {
    if (!page.hasKey(key)) continue;
    root.replaceKey(key, page.getKey(key));
    // The value is read before the key is removed. Removal matters: an entry on the page overrides
    // the inherited one, so leaving it would test nothing new.
    page.removeKey(key);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  // Copies the bytes out while the shared buffer is still alive.
  return {buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()};
}

struct Answers {
  List<PdfSearchHit> words;
  List<PdfTextHit> found;
  List<PdfTextItem> items;
};

Answers answers_for(const std::vector<std::uint8_t>& pdf) {
  const u32 doc = open_pdf(pdf);
  // The values follow the member order of Answers. Words and items are those of page 0, while the
  // find runs over the document.
  return {answer<List<PdfSearchHit>>(call(kPageWords, doc, u32{0})),
          answer<List<PdfTextHit>>(call(kFindText, doc, std::string("keep words"), false)),
          answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0}))};
}

void expect_near(const PdfNormRect& a, const PdfNormRect& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.w, b.w, 1e-4) << what;
  EXPECT_NEAR(a.h, b.h, 1e-4) << what;
}

TEST(InheritedBoxesBridge, SameFractionsAsBoxesOnThePage) {
  TextPage cropped = kPage;
  // The box starts at (40, 300) and holds both lines of text, so fractions measured from the
  // page's origin instead of the crop box would differ.
  cropped.crop_box = "[40 300 500 800]";
  std::vector<std::pair<std::string, TextPage>> pages = {{"upright, cropped off the origin", cropped}};
  for (int rotate : {90, 270}) {
    TextPage copy = turned_copy(kPage, rotate, 25, 25);
    copy.crop_box = copy.media_box;
    pages.emplace_back("turned " + std::to_string(rotate), copy);
  }
  for (const auto& [what, page] : pages) {
    const std::vector<std::uint8_t> own = text_pdf({page});
    const Answers expected = answers_for(own);
    const Answers got = answers_for(inherited(own));
    // Four words on the first line and two on the second. Fixed counts keep the comparison from
    // passing when both answers are empty.
    ASSERT_EQ(expected.words.size(), 6u) << what;
    ASSERT_EQ(got.words.size(), expected.words.size()) << what;
    for (std::size_t i = 0; i < got.words.size(); ++i) {
      ASSERT_EQ(got.words[i].rects.size(), expected.words[i].rects.size()) << what;
      for (std::size_t k = 0; k < got.words[i].rects.size(); ++k) {
        expect_near(got.words[i].rects[k], expected.words[i].rects[k], what + " word " + got.words[i].match);
      }
    }
    ASSERT_EQ(expected.found.size(), 1u) << what;
    ASSERT_EQ(got.found.size(), 1u) << what;
    expect_near(got.found[0].rect, expected.found[0].rect, what + " found");
    // One item for each of the two strings the content shows.
    ASSERT_EQ(expected.items.size(), 2u) << what;
    ASSERT_EQ(got.items.size(), 2u) << what;
    for (std::size_t i = 0; i < got.items.size(); ++i) expect_near(got.items[i].rect, expected.items[i].rect, what + " item");
  }
}

}  // namespace
}  // namespace folvane::test
