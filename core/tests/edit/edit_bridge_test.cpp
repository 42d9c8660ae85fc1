// Text, ink, images and page order written into an open document through
// the core's boundary, checked on a PDFium render of the page as shown.
#include <gtest/gtest.h>

#include <regex>

#include "edit/edit_fixtures.h"

namespace folvane::test {
namespace {

constexpr u32 kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// The displayed size of a Letter page turned by `rotate`.
u32 shown_width(int rotate) { return rotate % 180 ? 792 : 612; }
u32 shown_height(int rotate) { return rotate % 180 ? 612 : 792; }

TEST(AddText, LandsAtItsBoxInItsColour) {
  const u32 doc = open_document(blank_pdf());
  TextCall call;
  call.doc = doc;
  call.color = kRed;
  expect_ok(call.send());
  const PdfRendered page = render_page(doc, 0, 612, 792);
  const PixelBox box = ink_box(page);
  ASSERT_FALSE(box.empty());
  // Box at (61.2, 79.2); first baseline 48 below: 127.2. "Hallo" in
  // Helvetica 48: cap height about 34.5, about 109 wide.
  EXPECT_NEAR(box.left, 65, 4);
  EXPECT_NEAR(box.top, 93, 3);
  EXPECT_NEAR(box.bottom, 127, 2);
  EXPECT_NEAR(box.width(), 104, 6);
  EXPECT_TRUE(near(pixel(page, 67, 110), kRedPixel)) << "the stem of the H";
}

// On a turned page the text is turned with it and reads upright: an "L" has
// its stem on the left and its foot at the bottom as shown.
TEST(AddText, ReadsUprightOnEveryPageRotation) {
  for (int rotate : {0, 90, 180, 270}) {
    const u32 doc = open_document(blank_pdf(1, rotate));
    TextCall call;
    call.doc = doc;
    call.lines = {"L"};
    call.size = call.baseline = 100;
    expect_ok(call.send(), "rotate " + std::to_string(rotate));
    const PdfRendered page = render_page(doc, 0, shown_width(rotate), shown_height(rotate));
    const PixelBox box = ink_box(page);
    ASSERT_FALSE(box.empty()) << rotate;
    const float left = 0.1f * shown_width(rotate), baseline = 0.1f * shown_height(rotate) + 100;
    EXPECT_NEAR(box.left, left + 7.6, 3) << rotate;
    EXPECT_NEAR(box.bottom, baseline, 2) << rotate;
    EXPECT_NEAR(box.height(), 72, 3) << rotate;
    EXPECT_NEAR(box.width(), 48, 4) << rotate;
    const Rgba black{0, 0, 0, 255};
    EXPECT_TRUE(near(pixel(page, box.left + 3, box.top + 3), black)) << "stem top, rotate " << rotate;
    EXPECT_TRUE(near(pixel(page, box.right - 3, box.bottom - 3), black)) << "foot end, rotate " << rotate;
    EXPECT_EQ(pixel(page, box.right - 3, box.top + 3), kWhitePixel) << "no ink top right, rotate " << rotate;
  }
}

TEST(AddText, UnderlineRunsUnderTheWholeLineAsShown) {
  for (int rotate : {0, 90}) {
    const u32 doc = open_document(blank_pdf(1, rotate));
    TextCall call;
    call.doc = doc;
    call.lines = {"Ha ha"};
    call.size = call.baseline = 40;
    call.underline = true;
    call.color = kBlue;
    expect_ok(call.send());
    const PdfRendered page = render_page(doc, 0, shown_width(rotate), shown_height(rotate));
    // Baseline 40 below the box top; the bar is 2 thick, centred 4 below.
    const u32 baseline = static_cast<u32>(0.1f * shown_height(rotate) + 40);
    const u32 space = static_cast<u32>(0.1f * shown_width(rotate) + 40 * 1.278f + 2);  // under the blank
    EXPECT_TRUE(near(pixel(page, space, baseline + 4), kBluePixel)) << rotate;
    EXPECT_EQ(pixel(page, space, baseline - 10), kWhitePixel) << rotate;
    EXPECT_EQ(pixel(page, space, baseline + 8), kWhitePixel) << rotate;
  }
}

TEST(AddText, BlankLinesKeepTheirPlace) {
  const u32 doc = open_document(blank_pdf());
  TextCall call;
  call.doc = doc;
  call.lines = {"I", "  \r", "I\r\r"};
  call.size = call.baseline = call.line_height = 50;
  call.x = 0.5f;
  call.y = 0;
  expect_ok(call.send());
  const PdfRendered page = render_page(doc, 0, 612, 792);
  const u32 stem = 306 + 5;  // the I's stem, 0.093 em in
  // Baselines at 50, 100 (blank) and 150: ink above 50 and 150, none at 100.
  EXPECT_NE(pixel(page, stem, 40), kWhitePixel);
  EXPECT_EQ(pixel(page, stem, 90), kWhitePixel);
  EXPECT_NE(pixel(page, stem, 140), kWhitePixel);
}

// A font file goes into the file as a subset of the glyphs its text uses,
// under a tagged name, with its text extractable: one line adds a few
// kilobytes, not the whole font (TrueType and CFF OpenType alike).
TEST(AddText, FontFileIsEmbeddedAsASubsetOfTheGlyphsUsed) {
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVuSans-Bold"},
      {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", "NimbusRoman-Regular"},
  };
  const std::size_t blank = saved(open_document(blank_pdf())).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 doc = open_document(blank_pdf());
    TextCall call;
    call.doc = doc;
    call.lines = {"Één regel tekst: 12 € voor Łódź"};
    call.size = call.baseline = 12;
    call.font_file = Str(c.file);
    expect_ok(call.send());
    const Bytes pdf = saved(doc);
    EXPECT_LT(pdf.size(), blank + 30 * 1024);
    const std::string fonts = tool_output("pdffonts {}", pdf).value_or("");
    const std::regex row("\\n[A-Z]{6}\\+" + std::string(c.name) + "[^\\n]* yes +yes +yes +[0-9]+ +[0-9]+ *\\n");
    EXPECT_TRUE(std::regex_search(fonts, row)) << fonts;
    EXPECT_NE(pdf_text(pdf).find("Één regel tekst: 12 € voor Łódź"), std::string::npos) << pdf_text(pdf);
    EXPECT_TRUE(tool_output("qpdf --check {}", pdf).has_value());
    const PixelBox box = ink_box(render_page(doc, 0, 612, 792));
    EXPECT_GT(box.width(), 150) << "the text is drawn";
  }
}

TEST(AddInk, StrokesFillTheirRectangleInTheirColour) {
  for (int rotate : {0, 90}) {
    const u32 doc = open_document(blank_pdf(1, rotate));
    const PdfNormRect rect{0.25f, 0.25f, 0.5f, 0.5f};
    // A horizontal line through the middle, a dot above it and a curve.
    expect_ok(add_ink(doc, 0, rect,
                      {PdfInkStroke{{0, 0.5f, 1, 0.5f}}, PdfInkStroke{{0.5f, 0.1f}}, PdfInkStroke{{0.3f}},
                       PdfInkStroke{{0, 1, 0.5f, 0.8f, 1, 1}}},
                      kBlue, 0.02f));
    const float w = shown_width(rotate), h = shown_height(rotate);
    const PdfRendered page = render_page(doc, 0, static_cast<u32>(w), static_cast<u32>(h));
    const auto at = [&](float fx, float fy) {
      return pixel(page, static_cast<u32>(w * (0.25f + 0.5f * fx)), static_cast<u32>(h * (0.25f + 0.5f * fy)));
    };
    EXPECT_TRUE(near(at(0.5f, 0.5f), kBluePixel)) << rotate;
    EXPECT_TRUE(near(at(0.05f, 0.5f), kBluePixel)) << rotate;
    EXPECT_TRUE(near(at(0.5f, 0.1f), kBluePixel)) << "dot, rotate " << rotate;
    EXPECT_EQ(at(0.5f, 0.3f), kWhitePixel) << rotate;
    EXPECT_EQ(at(-0.1f, 0.5f), kWhitePixel) << "outside the rectangle, rotate " << rotate;
    // The curve: from the bottom-left corner to the midpoint of the last two
    // points, (0.75, 0.9), with (0.5, 0.8) as its control: at its middle it
    // passes (0.4375, 0.875).
    EXPECT_TRUE(near(at(0.4375f, 0.875f), kBluePixel)) << rotate;
    EXPECT_EQ(at(0.5f, 0.8f - 0.06f), kWhitePixel) << "the curve stays below its control point, rotate " << rotate;
  }
}

TEST(AddInk, HalfTransparentColourStaysHalfTransparent) {
  const u32 doc = open_document(blank_pdf());
  expect_ok(add_ink(doc, 0, PdfNormRect{0, 0, 1, 1}, {PdfInkStroke{{0, 0.5f, 1, 0.5f}}}, 0x80FF0000u, 0.05f));
  const PdfRendered page = render_page(doc, 0, 612, 792);
  EXPECT_TRUE(near(pixel(page, 306, 396), Rgba{255, 127, 127, 255}, 8)) << "alpha 128 over white";
}

TEST(AddInk, NoStrokesSucceedWithoutDrawing) {
  const u32 doc = open_document(blank_pdf());
  expect_ok(add_ink(doc, 0, PdfNormRect{0, 0, 1, 1}, {}, kBlue, 0.05f));
  expect_ok(add_ink(doc, 0, PdfNormRect{0, 0, 1, 1}, {PdfInkStroke{}, PdfInkStroke{{0.5f}}}, kBlue, 0.05f));
  EXPECT_TRUE(ink_box(render_page(doc, 0, 61, 79)).empty());
}

// A 2 × 2 image: red, green / blue, transparent.
Bytes quadrant_image() { return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0}; }

TEST(AddImage, TopLeftPixelSitsAtTheRectanglesShownTopLeft) {
  for (int rotate : {0, 90, 180, 270}) {
    const u32 doc = open_document(blank_pdf(1, rotate));
    const PdfNormRect rect{0.5f, 0.25f, 0.25f, 0.25f};
    expect_ok(add_image(doc, 0, quadrant_image(), 2, 2, rect));
    const float w = shown_width(rotate), h = shown_height(rotate);
    const PdfRendered page = render_page(doc, 0, static_cast<u32>(w), static_cast<u32>(h));
    const auto at = [&](float fx, float fy) {
      return pixel(page, static_cast<u32>(w * (rect.x + rect.w * fx)), static_cast<u32>(h * (rect.y + rect.h * fy)));
    };
    EXPECT_TRUE(near(at(0.25f, 0.25f), kRedPixel)) << rotate;
    EXPECT_TRUE(near(at(0.75f, 0.25f), kGreenPixel)) << rotate;
    EXPECT_TRUE(near(at(0.25f, 0.75f), kBluePixel)) << rotate;
    EXPECT_EQ(at(0.8f, 0.8f), kWhitePixel) << "alpha 0 stays transparent, rotate " << rotate;
    EXPECT_EQ(at(1.1f, 0.5f), kWhitePixel) << rotate;
    EXPECT_EQ(at(0.5f, -0.1f), kWhitePixel) << rotate;
  }
}

TEST(AddImage, ImageIsStretchedToItsRectangle) {
  const u32 doc = open_document(blank_pdf());
  // 100 × 50 opaque red pixels into a square of 306 × 306 points.
  Bytes red;
  for (int i = 0; i < 100 * 50; ++i) red.insert(red.end(), {255, 0, 0, 255});
  expect_ok(add_image(doc, 0, red, 100, 50, PdfNormRect{0, 0, 0.5f, 306.0f / 792}));
  const PixelBox box = ink_box(render_page(doc, 0, 612, 792));
  EXPECT_NEAR(box.width(), 306, 1);
  EXPECT_NEAR(box.height(), 306, 1);
}

TEST(ReorderPages, NewPageIsTheOldPageItNames) {
  const u32 doc = open_document(coloured_pages_pdf({"1 0 0", "0 1 0", "0 0 1"}));
  const auto centre = [&](u32 page) { return pixel(render_page(doc, page, 20, 20), 10, 10); };
  expect_ok(reorder(doc, {2, 0, 1}));
  EXPECT_EQ(centre(0), kBluePixel);
  EXPECT_EQ(centre(1), kRedPixel);
  EXPECT_EQ(centre(2), kGreenPixel);
  expect_ok(reorder(doc, {0, 1, 2}));
  EXPECT_EQ(centre(0), kBluePixel);
}

TEST(ReorderPages, OrdersThatAreNoPermutationLeaveTheDocumentAsItWas) {
  const u32 doc = open_document(coloured_pages_pdf({"1 0 0", "0 1 0", "0 0 1"}));
  for (const List<u32>& order : {List<u32>{0, 0, 1}, List<u32>{0, 1}, List<u32>{0, 1, 2, 3}, List<u32>{}}) {
    const Reply r = reorder(doc, order);
    EXPECT_EQ(r.action, 1) << ::testing::PrintToString(order);
    EXPECT_EQ(r.text(), "PDF-fout: ongeldige paginavolgorde") << ::testing::PrintToString(order);
  }
  EXPECT_EQ(pixel(render_page(doc, 0, 20, 20), 10, 10), kRedPixel);
}

// Every call, and what it answers on a document of each lock level.
struct EditCall {
  const char* what;
  bool strict;  // refused at signOnly as well
  Reply (*send)(u32 doc, u32 page);
};

const EditCall kEditCalls[] = {
    {"text", true,
     [](u32 doc, u32 page) {
       TextCall c;
       c.doc = doc;
       c.page = page;
       return c.send();
     }},
    {"ink", false, [](u32 doc, u32 page) { return add_ink(doc, page, PdfNormRect{0, 0, 1, 1}, {PdfInkStroke{{0, 0, 1, 1}}}, kBlue, 0.1f); }},
    {"image", false, [](u32 doc, u32 page) { return add_image(doc, page, quadrant_image(), 2, 2, PdfNormRect{0, 0, 1, 1}); }},
    {"reorder", true, [](u32 doc, u32) { return reorder(doc, {0}); }},
    {"form fields", true,
     [](u32 doc, u32 page) {
       const bridge::PdfNewField field{page, PdfNormRect{0.1f, 0.1f, 0.3f, 0.05f}, bridge::PdfFieldKind::text, false};
       return core().call_async(kAddFormFields, CoreHarness::args(doc, List<bridge::PdfNewField>{field}));
     }},
};

TEST(EditLocks, SignOnlyTakesInkAndImagesAndSealedTakesNothing) {
  const u32 sign_only = open_document(blank_pdf());
  raise_lock(sign_only, PdfLock::signOnly);
  const u32 sealed = open_document(blank_pdf());
  raise_lock(sealed, PdfLock::sealed);
  for (const EditCall& call : kEditCalls) {
    const Reply signing = call.send(sign_only, 0);
    if (call.strict) {
      EXPECT_EQ(signing.text(), "PDF-fout: dit document is vergrendeld: je kunt alleen nog een handtekening zetten")
          << call.what;
    } else {
      expect_ok(signing, call.what);
    }
    EXPECT_EQ(call.send(sealed, 0).text(),
              "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd")
        << call.what;
  }
  // Only the ink and the image reached the sign-only document; nothing the
  // sealed one.
  EXPECT_FALSE(ink_box(render_page(sign_only, 0, 61, 79)).empty());
  EXPECT_TRUE(ink_box(render_page(sealed, 0, 61, 79)).empty());
}

TEST(EditErrors, UnknownDocumentsAndMissingPagesAreNamed) {
  const u32 doc = open_document(blank_pdf());
  for (const EditCall& call : kEditCalls) {
    EXPECT_EQ(call.send(99, 0).text(), "onbekend document (99)") << call.what;
    if (std::string(call.what) != "reorder" && std::string(call.what) != "form fields") {
      EXPECT_EQ(call.send(doc, 5).text(), "pagina 5 bestaat niet") << call.what;
    }
  }
}

TEST(EditErrors, ImageSizeMustMatchItsBytesBeforeThePageIsLookedAt) {
  const u32 doc = open_document(blank_pdf());
  const struct {
    Bytes rgba;
    u32 w, h, page;
    const char* error;  // null: placed
  } cases[] = {
      {Bytes(15, 0), 2, 2, 0, "PDF-fout: ongeldige afbeelding: 2x2, 15 bytes"},
      {Bytes(15, 0), 2, 2, 7, "PDF-fout: ongeldige afbeelding: 2x2, 15 bytes"},
      {Bytes(16, 0), 2, 2, 0, nullptr},
      {Bytes{}, 0, 10, 0, "PDF-fout: ongeldige afbeelding: 0x10, 0 bytes"},
      {Bytes(16, 0), 65536, 16384, 0, "PDF-fout: ongeldige afbeelding: 65536x16384, 16 bytes"},
  };
  for (const auto& c : cases) {
    const Reply r = add_image(doc, c.page, c.rgba, c.w, c.h, PdfNormRect{0, 0, 1, 1});
    if (c.error) {
      EXPECT_EQ(r.text(), c.error);
    } else {
      expect_ok(r);
    }
  }
}

TEST(EditErrors, PositionsThatAreNoNumbersAreRefused) {
  const u32 doc = open_document(blank_pdf());
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  TextCall text;
  text.doc = doc;
  text.x = nan;
  const char* refusal = "PDF-fout: ongeldige positie of maat";
  EXPECT_EQ(text.send().text(), refusal);
  text.x = 0.1f;
  text.line_height = inf;
  EXPECT_EQ(text.send().text(), refusal);
  EXPECT_EQ(add_ink(doc, 0, PdfNormRect{0, 0, 1, 1}, {PdfInkStroke{{0, nan}}}, kBlue, 0.1f).text(), refusal);
  EXPECT_EQ(add_ink(doc, 0, PdfNormRect{0, 0, 1, 1}, {}, kBlue, nan).text(), refusal);
  EXPECT_EQ(add_image(doc, 0, quadrant_image(), 2, 2, PdfNormRect{0, inf, 1, 1}).text(), refusal);
  EXPECT_TRUE(ink_box(render_page(doc, 0, 61, 79)).empty());
}

// Numbers on the wire that are finite but become too large in points (an
// infinity, or beyond 2^31, which PDFium writes as integers no reader takes)
// are refused as well, before the page is touched.
TEST(EditErrors, PositionsBeyondWhatAFileCarriesAreRefused) {
  const u32 doc = open_document(blank_pdf());
  const char* refusal = "PDF-fout: ongeldige positie of maat";
  TextCall text;
  text.doc = doc;
  text.x = 1e37f;  // × 612 points: an infinity
  EXPECT_EQ(text.send().text(), refusal);
  text.x = 0.1f;
  text.size = 1e38f;
  EXPECT_EQ(text.send().text(), refusal);
  // A size that is still written well, but whose underline would run far
  // beyond 2^31; the text is not written either.
  text.size = text.baseline = 1e9f;
  text.underline = true;
  EXPECT_EQ(text.send().text(), refusal);
  text.lines = {"Hallo", "wereld"};
  text.size = text.baseline = 48;
  text.line_height = 3e9f;  // the second line's baseline
  text.underline = false;
  EXPECT_EQ(text.send().text(), refusal);
  EXPECT_EQ(add_ink(doc, 0, PdfNormRect{1e37f, 0, 1e37f, 1}, {PdfInkStroke{{0, 0, 1, 1}}}, kBlue, 0.1f).text(), refusal);
  // The first stroke is sound, the second is not: neither is drawn.
  EXPECT_EQ(add_ink(doc, 0, PdfNormRect{0, 0, 1, 1}, {PdfInkStroke{{0, 0, 1, 1}}, PdfInkStroke{{0, 5e6f}}}, kBlue,
                    0.1f)
                .text(),
            refusal);
  EXPECT_EQ(add_ink(doc, 0, PdfNormRect{0, 0, 1, 1}, {PdfInkStroke{{0, 0, 1, 1}}}, kBlue, 1e7f).text(), refusal)
      << "line width";
  EXPECT_EQ(add_image(doc, 0, quadrant_image(), 2, 2, PdfNormRect{0, 0, 1e38f, 1e38f}).text(), refusal);
  EXPECT_TRUE(ink_box(render_page(doc, 0, 61, 79)).empty());
  // What is still sound is written: a line far off the page.
  text.lines = {"Hallo"};
  text.line_height = 56;
  text.x = 1e5f;
  expect_ok(text.send());
  EXPECT_EQ(tool_output("qpdf --check {}", saved(doc)).has_value(), true) << "qpdf --check";
}

}  // namespace
}  // namespace folvane::test
