// The font rules, line handling and underline geometry of new text.
#include <gtest/gtest.h>

#include "edit/text_fonts.h"
#include "edit/text_layout.h"

namespace folvane::edit {
namespace {

// A builtin name counts only when it matches exactly; other names, an empty one and none at all
// fall back to Helvetica. The suffix depends on the family: Times has Italic, and Roman when
// plain, where Courier and Helvetica have Oblique and no suffix when plain.
TEST(TextFonts, StandardFontNamesFollowBuiltinBoldAndItalic) {
  const struct {
    std::optional<std::string> builtin;
    bool bold, italic;
    const char* name;
  } cases[] = {
      {"times", false, false, "Times-Roman"},       {"times", true, true, "Times-BoldItalic"},
      {"times", false, true, "Times-Italic"},       {"courier", true, true, "Courier-BoldOblique"},
      {"courier", false, false, "Courier"},         {"courier", true, false, "Courier-Bold"},
      {"Times", false, false, "Helvetica"},         // exact, lower case only
      {" times", false, false, "Helvetica"},        {std::nullopt, false, false, "Helvetica"},
      {std::nullopt, true, false, "Helvetica-Bold"}, {"arial", false, true, "Helvetica-Oblique"},
      {"", true, true, "Helvetica-BoldOblique"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standard_font_name(c.builtin, c.bold, c.italic), c.name) << c.builtin.value_or("(none)");
  }
}

// The first row offers both a covering document font and a font file, and the document font wins.
// With neither at hand, the text alone decides: one character outside WinAnsi, such as the ő in
// "Erdő", sends the whole text to the fallback family.
TEST(TextFonts, FontSourceFollowsThePreferenceOrder) {
  const struct {
    const char* what;
    bool document_font_covers;
    bool font_file;
    const char* text;
    FontSource source;
  } cases[] = {
      {"document font that covers", true, true, "Ωmega", FontSource::document_font},
      {"font file", false, true, "Ωmega", FontSource::font_file},
      {"Latin with é, en dash and euro", false, false, "Café – 5 €", FontSource::standard_font},
      {"Greek omega", false, false, "Ω", FontSource::fallback_family},
      {"Hungarian ő", false, false, "Erdő", FontSource::fallback_family},
      {"empty text", false, false, "", FontSource::standard_font},
      {"C1 controls pass the plain test", false, false, "\xC2\x80\xC2\x9F", FontSource::standard_font},
      {"WinAnsi high characters", false, false, "‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", FontSource::standard_font},
      {"ş is beyond WinAnsi", false, false, "ş", FontSource::fallback_family},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_font_source(c.document_font_covers, c.font_file, c.text), c.source) << c.what;
  }
}

// Only carriage returns at the end are dropped: spaces around the text stay, and so does the
// return inside "a\rb". A line of nothing but white space, ideographic space included, gives
// nullopt rather than an empty string.
TEST(TextLayout, LinesLoseTrailingCarriageReturnsAndBlankLinesGetNoObject) {
  const struct {
    const char* line;
    std::optional<std::string> written;
  } cases[] = {
      {"Hallo", "Hallo"},
      {"Hallo\r\r", "Hallo"},
      {"  Hallo  ", "  Hallo  "},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\r\r", std::nullopt},
      {" \xE3\x80\x80\r", std::nullopt},  // ideographic space
      {"a\rb", "a\rb"},
  };
  for (const auto& c : cases) EXPECT_EQ(written_line(c.line), c.written) << c.line;
}

TEST(TextLayout, BaselinesAdvanceForEveryLineBlankOrNot) {
  // Box top 100, first baseline 12 below it, 15 between baselines: the third
  // line (after a blank second one) lies two line heights below the first.
  EXPECT_FLOAT_EQ(baseline_from_top(100, 12, 15, 0), 112);
  // 100 + 12 + 2 × 15 = 142: the index counts lines from 0, blank ones included.
  EXPECT_FLOAT_EQ(baseline_from_top(100, 12, 15, 2), 142);
}

// Offsets grow downwards from the baseline at 100. For size 20 the centre lies at 102 and the bar
// reaches 0.5 to either side. For size 4 the same proportion would give a thickness of 0.2, so the
// minimum of 0.3 applies around 100.4.
TEST(TextLayout, UnderlineThicknessAndPlace) {
  const struct {
    float size;
    float top, bottom;
  } cases[] = {
      {4, 100.25f, 100.55f},  // 0.3 thick (the minimum), centred 0.4 below
      {20, 101.5f, 102.5f},   // 1 thick, centred 2 below
  };
  // The edges come from float arithmetic, hence a tolerance instead of equality.
  for (const auto& c : cases) {
    const UnderlineBar bar = underline_bar(100, c.size);
    EXPECT_NEAR(bar.top, c.top, 1e-4) << c.size;
    EXPECT_NEAR(bar.bottom, c.bottom, 1e-4) << c.size;
  }
}

}  // namespace
}  // namespace folvane::edit
