// Text items: which objects become items, their names, style, size, colour
// and box.
#include <gtest/gtest.h>

#include "text/text_items.h"
#include "text_fixtures.h"

namespace folvane::text {
namespace {

using test::text_object;
using test::translate;

// Text objects with one or two facts changed go through text_items_from_objects, and the fields of
// the resulting items are compared with tables of expected values. Because the rest of each object
// stays plain and visible, a difference in the item can be traced to the changed fact. The tests
// cover the font's names and style, which objects are skipped, the size, the packed colour and the
// box as fractions of the page.
const DisplayFrame kA4({0, 0, 595, 842}, 0);

TEST(TextItemFonts, NamesStyleAndFamily) {
  const struct {
    const char* font_name;
    // Used exactly as reported, outer blanks included, when the font is embedded. Otherwise the
    // family is worked out from the font name.
    std::optional<std::string> reported_family;
    // Flag 0x40000 makes the font bold and 0x40 makes it italic, whatever its name says. Weights
    // 600 and 900 count as bold, but 650 and 1000 do not, so this is no plain "at least 600" test.
    // Missing values count as no style.
    std::optional<int> flags, weight;
    // The name without its subset prefix but with its style ending. A prefix is exactly six
    // capitals and a plus sign with a name after it, so "ABCDEF+", seven letters or lower-case
    // letters leave the name whole.
    const char* base_font;
    bool subset, bold, italic;
    // When derived from the name, the family ends at the first hyphen or comma, loses a closing
    // "PS", "MT" or "PSMT", and gets a space where a lower-case letter meets a capital:
    // "TimesNewRomanPS-BoldMT" gives "Times New Roman". An ending is never removed if nothing
    // would remain, so "MT" stays.
    const char* family;
    bool embedded = false;
    bool serif = false, fixed_pitch = false;  // the descriptor's flags 2 and 1
  } cases[] = {
      {"ABCDEF+Calibri-Bold", std::nullopt, 0, 400, "Calibri-Bold", true, true, false, "Calibri"},
      {"ABCDEF+Calibri-Bold", "ABCDEF+Calibri", 0, 400, "Calibri-Bold", true, true, false, "Calibri"},
      {"ABCDEF+Calibri-Bold", "  ", 0, 400, "Calibri-Bold", true, true, false, "Calibri"},
      {"ABCDEF+Calibri", " Calibri Light ", 0, 400, "Calibri", true, false, false, " Calibri Light ", true},
      // PDFium names the face that stands in for a font that is not embedded.
      {"ABCDEF+Calibri", " Calibri Light ", 0, 400, "Calibri", true, false, false, "Calibri"},
      {"Helvetica", "Chrom Sans OTF", 0, 400, "Helvetica", false, false, false, "Helvetica"},
      {"Garamond,Bold", "Chrom Serif MM", 0, 400, "Garamond,Bold", false, true, false, "Garamond"},
      {"DejaVuSerif", "DejaVu Serif", 0, 400, "DejaVuSerif", false, false, false, "DejaVu Serif", true},
      {"ABCDEF+", std::nullopt, 0, 400, "ABCDEF+", false, false, false, "ABCDEF+"},
      {"ABCDEFG+Arial", std::nullopt, 0, 400, "ABCDEFG+Arial", false, false, false, "ABCDEFG+Arial"},
      {"abcdef+Arial", std::nullopt, 0, 400, "abcdef+Arial", false, false, false, "abcdef+Arial"},
      {"Helvetica-Oblique", std::nullopt, 0, 400, "Helvetica-Oblique", false, false, true, "Helvetica"},
      {"Arial,BoldItalic", std::nullopt, 0, 400, "Arial,BoldItalic", false, true, true, "Arial"},
      {"TimesNewRomanPS-BoldMT", std::nullopt, 0, 700, "TimesNewRomanPS-BoldMT", false, true, false, "Times New Roman"},
      {"ArialMT", std::nullopt, 0, 400, "ArialMT", false, false, false, "Arial"},
      {"XPSMT", std::nullopt, 0, 400, "XPSMT", false, false, false, "X"},
      {"PSMT", std::nullopt, 0, 400, "PSMT", false, false, false, "PS"},
      {"MT", std::nullopt, 0, 400, "MT", false, false, false, "MT"},
      {"Segoe-UI-Black", std::nullopt, 0, 400, "Segoe-UI-Black", false, true, false, "Segoe"},
      {"MinionPro-DemiIt", std::nullopt, 0, 400, "MinionPro-DemiIt", false, true, false, "Minion Pro"},
      {"Georgia", std::nullopt, 0x40000, 400, "Georgia", false, true, false, "Georgia"},
      {"Georgia", std::nullopt, 0x40, 400, "Georgia", false, false, true, "Georgia"},
      {"Georgia", std::nullopt, 0, 600, "Georgia", false, true, false, "Georgia"},
      {"Georgia", std::nullopt, 0, 900, "Georgia", false, true, false, "Georgia"},
      {"Georgia", std::nullopt, 0, 650, "Georgia", false, false, false, "Georgia"},
      {"Georgia", std::nullopt, 0, 1000, "Georgia", false, false, false, "Georgia"},
      {"Georgia", std::nullopt, std::nullopt, std::nullopt, "Georgia", false, false, false, "Georgia"},
      {"\xC3\x89" "coleNormale", std::nullopt, 0, 400, "\xC3\x89" "coleNormale", false, false, false,
       "\xC3\x89" "cole Normale"},
      {"ABCFont", std::nullopt, 0, 400, "ABCFont", false, false, false, "ABCFont"},
      // TeX's Computer Modern faces say their style in abbreviations.
      {"PWNLKT+CMR10", "CMR10", 4, 400, "CMR10", true, false, false, "CMR10", true},
      {"ECEDAZ+CMBX12", "CMBX12", 4, 400, "CMBX12", true, true, false, "CMBX12", true},
      {"ABCDEF+CMTI10", std::nullopt, 4, 400, "CMTI10", true, false, true, "CMTI10"},
      {"ABCDEF+CMSSI10", std::nullopt, 4, 400, "CMSSI10", true, false, true, "CMSSI10"},
      {"CMSS10", std::nullopt, 4, 400, "CMSS10", false, false, false, "CMSS10"},
      // The descriptor's flags say serif and fixed pitch.
      {"Garamond", std::nullopt, 34, 400, "Garamond", false, false, false, "Garamond", false, true},
      {"ABCDEF+Letter", std::nullopt, 33, 400, "Letter", true, false, false, "Letter", false, false, true},
      {"Courier", std::nullopt, 35, 400, "Courier", false, false, false, "Courier", false, true, true},
      {"Georgia", std::nullopt, 0x40042, 400, "Georgia", false, true, true, "Georgia", false, true},
      {"", std::nullopt, std::nullopt, std::nullopt, "", false, false, false, ""},
  };
  for (const auto& c : cases) {
    // A new object for each case keeps flags or families from carrying over into the next one.
    TextObjectFacts o = text_object(0, "x", translate(10, 10));
    o.font.base_name = c.font_name;
    o.font.family_name = c.reported_family;
    o.font.flags = c.flags;
    o.font.weight = c.weight;
    o.font.embedded = c.embedded;
    const auto items = text_items_from_objects({o}, kA4);
    ASSERT_EQ(items.size(), 1u) << c.font_name;
    const bridge::PdfTextItem& item = items[0];
    // The key keeps the full name with its subset prefix, unlike baseFont.
    EXPECT_EQ(item.fontKey, c.font_name);
    EXPECT_EQ(item.baseFont, c.base_font) << c.font_name;
    EXPECT_EQ(item.subset, c.subset) << c.font_name;
    EXPECT_EQ(item.bold, c.bold) << c.font_name;
    EXPECT_EQ(item.italic, c.italic) << c.font_name;
    EXPECT_EQ(item.family, c.family) << c.font_name;
    EXPECT_EQ(item.serif, c.serif) << c.font_name;
    EXPECT_EQ(item.fixedPitch, c.fixed_pitch) << c.font_name;
  }
}

TEST(TextItemObjects, InvisibleAndBlankObjectsAdvanceTheIndexOnly) {
  // Object 0 is an image (not a text object at all), 1 to 4 are skipped.
  std::vector<TextObjectFacts> objects = {
      text_object(1, " \xC2\xA0\t", translate(10, 800)),
      text_object(2, "invisible", translate(10, 780)),
      text_object(3, "clip", translate(10, 760)),
      text_object(4, "no box", translate(10, 740)),
      text_object(5, "stroked", translate(10, 720)),
      text_object(6, " a\xC2\xA0" "b ", translate(10, 700)),
  };
  // Render modes 3 and 7 paint nothing, so these objects give no item. The stroked object in mode
  // 1 does show and must stay.
  objects[1].render_mode = 3;
  objects[2].render_mode = 7;
  objects[3].bounds.reset();
  objects[4].render_mode = 1;
  const auto items = text_items_from_objects(objects, kA4);
  ASSERT_EQ(items.size(), 2u);
  // The index is the object's own number on the page and not its position in the result, so
  // skipped objects leave gaps.
  EXPECT_EQ(items[0].index, 5u);
  EXPECT_EQ(items[1].index, 6u);
  EXPECT_EQ(items[1].text, " a b ") << "no-break spaces become spaces, nothing is trimmed";
}

TEST(TextItemObjects, EveryRenderModeButThreeAndSevenShows) {
  for (int mode = 0; mode <= 7; ++mode) {
    TextObjectFacts o = text_object(0, "x", translate(10, 10));
    o.render_mode = mode;
    EXPECT_EQ(text_items_from_objects({o}, kA4).size(), mode == 3 || mode == 7 ? 0u : 1u) << mode;
  }
}

// The size is the font size times the matrix's d with its sign kept: 1 × 2 gives 2, a quarter turn
// gives 0 and a vertical mirror gives -12. A missing matrix gives size 0 but still yields an item.
TEST(TextItemSize, FontSizeTimesMatrixD) {
  const struct {
    const char* what;
    std::optional<Matrix> m;
    float font_size;
    float size;
  } cases[] = {
      {"upright", Matrix{1, 0, 0, 1, 10, 10}, 12, 12},
      {"scaled by the matrix", Matrix{2, 0, 0, 2, 10, 10}, 1, 2},
      {"turned a quarter", Matrix{0, 1, -1, 0, 10, 10}, 12, 0},
      {"mirrored vertically", Matrix{1, 0, 0, -1, 10, 10}, 12, -12},
      {"no matrix", std::nullopt, 12, 0},
      {"unreadable size", Matrix{1, 0, 0, 1, 10, 10}, 0, 0},
  };
  for (const auto& c : cases) {
    TextObjectFacts o = text_object(0, "x", translate(10, 10));
    // Only the matrix is replaced. The box made by text_object stays, and without it the object
    // would be skipped.
    o.matrix = c.m;
    o.font_size = c.font_size;
    const auto items = text_items_from_objects({o}, kA4);
    ASSERT_EQ(items.size(), 1u) << c.what;
    EXPECT_FLOAT_EQ(items[0].size, c.size) << c.what;
  }
}

// Colours are packed as alpha, red, green, blue from the top byte down, so {255, 128, 0, 64}
// becomes 40 FF 80 00. A component above 255 is not clamped: the whole colour falls back to opaque
// black, as it does when there is no fill.
TEST(TextItemColor, PackedOrOpaqueBlack) {
  using Rgba = std::array<unsigned, 4>;
  const struct {
    std::optional<Rgba> fill;
    std::uint32_t color;
  } cases[] = {
      {Rgba{0, 0, 255, 255}, 0xFF0000FFu},
      {Rgba{255, 128, 0, 64}, 0x40FF8000u},
      {std::nullopt, 0xFF000000u},
      {Rgba{256, 0, 0, 255}, 0xFF000000u},
      {Rgba{0, 0, 0, 300}, 0xFF000000u},
  };
  for (const auto& c : cases) {
    TextObjectFacts o = text_object(0, "x", translate(10, 10));
    o.fill = c.fill;
    // The embedded flag has no bearing on the colour; it is set here to check that it reaches the
    // item.
    o.font.embedded = true;
    const auto items = text_items_from_objects({o}, kA4);
    EXPECT_EQ(items[0].color, c.color);
    EXPECT_TRUE(items[0].embedded);
  }
}

// Each side of the expected box comes from a different corner, so leaving out any one corner would
// change the result. The matrix origin at (0, 0) lies outside the box and must not widen it,
// unlike the start of a run, which does take in the origin.
TEST(TextItemBox, AxisAlignedBoxAroundTheTurnedObjectInFractions) {
  const DisplayFrame frame({100, 200, 400, 500}, 0);
  TextObjectFacts o = text_object(0, "x", translate(0, 0));
  o.bounds = Quad{PointF{200, 300}, PointF{300, 350}, PointF{280, 400}, PointF{180, 350}};
  const auto items = text_items_from_objects({o}, frame);
  EXPECT_FLOAT_EQ(items[0].rect.x, 0.2f);       // (180 − 100) / 400
  EXPECT_FLOAT_EQ(items[0].rect.y, 0.6f);       // 1 − (400 − 200) / 500
  EXPECT_FLOAT_EQ(items[0].rect.w, 0.3f);       // 120 / 400
  EXPECT_FLOAT_EQ(items[0].rect.h, 0.2f);       // 100 / 500
}

}  // namespace
}  // namespace folvane::text
