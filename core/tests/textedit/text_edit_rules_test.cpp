// The pure rules of the text edits: subset names, the coverage rule for
// fonts that are not embedded subsets, the replacement record, re-wrapping
// and which copies go with a removed text object.
#include <gtest/gtest.h>

#include "textedit/fake_bold.h"
#include "textedit/fallback_font.h"
#include "textedit/glyph_coverage.h"
#include "textedit/line_rewrap.h"

namespace folvane::textedit {
namespace {

// A prefix counts only when exactly this form is met and a name is left after it: "ABCDEF+X" gives
// "X" and true, while "ABCDEF+" comes back whole with false. In every refused case the name is
// returned unchanged, the empty one included.
TEST(SubsetPrefix, SixCapitalsAndAPlus) {
  const struct {
    const char* name;
    const char* stripped;
    bool subset;
  } cases[] = {
      {"ABCDEF+Arial-BoldMT", "Arial-BoldMT", true}, {"abcdef+Arial", "abcdef+Arial", false},
      {"ABCDEF-Arial", "ABCDEF-Arial", false},       {"ABCDEF+", "ABCDEF+", false},
      {"ABCDEF+X", "X", true},                       {"Helvetica", "Helvetica", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    const auto [name, subset] = strip_subset_prefix(c.name);
    EXPECT_EQ(name, c.stripped) << c.name;
    EXPECT_EQ(subset, c.subset) << c.name;
  }
}

// The ten marks all lie above U+0250, so they pass as listed exceptions and not by range. White
// space passes too, even U+3000, and an empty text has nothing that could be uncovered.
TEST(SimpleCoverage, BelowU0250AndTenPunctuationMarks) {
  const struct {
    const char* text;
    bool covered;
  } cases[] = {
      {"Straße Ærø Łódź ĳ", true}, {"€ – — ‘’ “” • … ™", true}, {"\u024F", true}, {"\u0250", false},
      {"Ω", false},                 {"→", false},                 {"✓", false},     {"😀", false},
      {" \n\t\u3000", true},        {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(simple_rule_covers(c.text), c.covered) << c.text;
}

TEST(FallbackChoice, FileFirstThenExactFamilyNames) {
  using bridge::PdfFallbackFont;
  // Gives an empty string when there is no choice, so a refusal fails the comparison instead of
  // reading a value that is not there. std::get throws if a font file was chosen where a standard
  // font is expected.
  const auto standard = [](PdfFallbackFont r) {
    auto choice = fallback_font_choice(std::move(r));
    EXPECT_TRUE(choice.has_value());
    return choice ? std::string(standard_font_name(std::get<StandardFont>(choice.value()))) : std::string();
  };
  EXPECT_EQ(standard({{}, "times", true, true}), "Times-BoldItalic");
  // The family is compared by case: "Times" is not "times" and falls to Helvetica, but the bold
  // flag still applies.
  EXPECT_EQ(standard({{}, "Times", true, false}), "Helvetica-Bold");
  EXPECT_EQ(standard({{}, "courier", false, true}), "Courier-Oblique");
  EXPECT_EQ(standard({{}, "helvetica", false, false}), "Helvetica");
  const auto file = fallback_font_choice({"/f.ttf", "courier", true, true});
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(std::get<FontFile>(file.value()).path, "/f.ttf");
  // An unknown family falls back to Helvetica, but a record with neither path nor family is an
  // error, and its text is pinned here.
  const auto none = fallback_font_choice({});
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error(), "geen vervangend lettertype opgegeven");
}

TEST(Rewrap, WordsFillEachLineToItsWidth) {
  // Every character measures 1 point.
  const auto measure = [](const std::string& s) { return static_cast<float>(s.size()); };
  using Lines = std::vector<std::string>;
  const struct {
    const char* text;
    std::vector<float> widths;
    Lines lines;
  } cases[] = {
      {"aa bb cc", {5}, {"aa bb", "cc"}},
      {"aa bb cc", {4.5f}, {"aa bb", "cc"}},     // exactly width + 0.5 fits
      {"aa bb cc", {4.4f}, {"aa", "bb", "cc"}},
      {"aa\t bb  cc", {100}, {"aa bb cc"}},      // white space runs become one space
      {"aa bb\n\ncc", {100}, {"aa bb", "", "cc"}},
      {"aa\r\nbb\n", {100}, {"aa", "bb", ""}},
      {"reallylongword aa", {3}, {"reallylongword", "aa"}},
      {"a b c d e", {3, 1}, {"a b", "c", "d", "e"}},  // further lines take the last width
  };
  // With widths {3, 1}, "a b" measures 3 and fits, "a b c" measures 5 and does not; from then on
  // "c d" at 3 exceeds 1.5, so each word gets its own line. A word wider than its line is never
  // broken.
  for (const auto& c : cases) EXPECT_EQ(rewrap_lines(c.text, c.widths, measure), c.lines) << c.text;
  EXPECT_EQ(split_trimmed_lines(" a \r\n\n b\n"), (Lines{"a", "", "b", ""}));
}

TEST(FakeBold, CopiesWithoutCharactersInTheSameFontAndSizeNearby) {
  const auto object = [](std::uint32_t index, const char* text, const char* font, float size, float x, float y) {
    text::TextObjectFacts o;
    o.object_index = index;
    o.text = text;
    o.font.base_name = font;
    o.font_size = size;
    // Unscaled, so the font size is also the size on the page and x and y are the object's
    // position.
    o.matrix = text::Matrix{1, 0, 0, 1, x, y};
    return o;
  };
  const std::vector<text::TextObjectFacts> objects = {
      object(0, "Kop", "Helvetica-Bold", 18, 72, 760),
      object(1, "", "Helvetica-Bold", 18, 72.3f, 760),   // a copy: goes
      object(2, "", "Helvetica-Bold", 18, 80.9f, 760),   // 8.9 away, within 9: goes
      object(3, "", "Helvetica-Bold", 18, 81.1f, 760),   // 9.1 away: stays
      object(4, "", "Helvetica-Bold", 17, 72, 760),      // another size: stays
      object(5, "", "Helvetica", 18, 72, 760),           // another font: stays
      object(6, "Kop", "Helvetica-Bold", 18, 72, 760),   // shows text: stays
  };
  // The reach is half the font size, 18 / 2 = 9, measured from a removed object. Object 3 at 81.1
  // is 9.1 from object 0 but 8.8 from object 1 at 72.3. Objects already in the removal list are
  // not returned again.
  EXPECT_EQ(fake_bold_copies(objects, {0}), (std::vector<std::uint32_t>{1, 2}));
  // Object 1 removed as well: object 3 lies within 9 of it.
  EXPECT_EQ(fake_bold_copies(objects, {0, 1}), (std::vector<std::uint32_t>{2, 3}));
  // No other object is set in plain Helvetica, and object 5 does not name itself.
  EXPECT_TRUE(fake_bold_copies(objects, {5}).empty());
}

}  // namespace
}  // namespace folvane::textedit
