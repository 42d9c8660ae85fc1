// The arithmetic and tables of text recognition that need no document: the
// render size, the characters the invisible layer keeps, where a word box
// lands on a page, and which language a call uses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/page_geometry.h"
#include "ocr/recognition_languages.h"
#include "ocr/recognition_size.h"
#include "ocr/tesseract_recognizer.h"
#include "ocr/text_layer.h"
#include "ocr/scratch_folder.h"

namespace folvane::ocr {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;

// A page is rendered at 300 dots per inch unless its longest side would pass the engine's limit;
// then both sides shrink by the same factor. 3000 points would be 12500 pixels, so 5000 / 12500 =
// 0.4 turns 8333 by 12500 into 3333 by 5000. Results are rounded: 842 * 4096 / 1191 is 2895.7 and
// becomes 2896. A side that is zero, negative or not a number becomes 1 pixel without affecting
// the other side.
TEST(RecognitionSize, FitsThreeHundredDotsPerInchAndTheEnginesLongestSide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float width, height;
    std::uint32_t max;
    std::uint32_t pixel_width, pixel_height;
  } cases[] = {
      {"A4", 595, 842, kTesseractMaxSide, 2479, 3508},
      {"2000 x 3000 points", 2000, 3000, kTesseractMaxSide, 3333, 5000},
      {"A3 with an engine of 4096", 842, 1191, 4096, 2896, 4096},
      {"width not a number", nan, 842, kTesseractMaxSide, 1, 3508},
      {"both not a number", nan, nan, kTesseractMaxSide, 1, 1},
      {"zero sides", 0, 0, kTesseractMaxSide, 1, 1},
      {"negative side", -10, 842, kTesseractMaxSide, 1, 3508},
  };
  for (const Case& c : cases) {
    const RecognitionSize s = recognition_size(c.width, c.height, c.max);
    EXPECT_EQ(s.width, c.pixel_width) << c.name;
    EXPECT_EQ(s.height, c.pixel_height) << c.name;
  }
  EXPECT_EQ(recognition_size(595, 842, kTesseractMaxSide).dots_per_inch(), 300);
}

// Unencodable characters are dropped one at a time, and a word is skipped only when nothing is
// left of it. A tab vanishes without becoming a space. Some literals are split in two because a
// hex escape would otherwise swallow a following "b" or "5".
TEST(TextLayerWords, KeepOnlyWhatTheStandardFontEncodes) {
  struct Case {
    const char* word;
    const char* placed;
  } cases[] = {
      {"naïef", "naïef"},                   // U+00EF kept
      {"a\xE2\x86\x92" "b", "ab"},          // the arrow U+2192 dropped
      {"\xCE\xB1\xCE\xB2\xCE\xB3", ""},     // Greek only: skipped
      {"\xD0\xB4\xD0\xB0", ""},             // Cyrillic only: skipped
      {" \xE2\x80\x93 ", "\xE2\x80\x93"},   // " – " becomes the en dash
      {"\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5"},  // the euro sign kept
      {"\xC2\xA0x\xC2\xA0", "x"},           // no-break spaces trimmed
      {"a\tb\x7F", "ab"},                   // control characters dropped
  };
  for (const Case& c : cases) EXPECT_EQ(placeable_text(c.word), c.placed) << c.word;
}

TEST(TextLayerWords, BoxesUnderHalfAPointAreSkipped) {
  // With sides of 100 points a fraction of 0.005 is exactly half a point, which is still placed,
  // while 0.004 is 0.4 point and is skipped.
  const engine::PageBox box{0, 0, 100, 100};
  struct Case {
    float w, h;
    bool placed;
  } cases[] = {{0.004f, 0.1f, false}, {0.005f, 0.1f, true}, {0.1f, 0.004f, false}, {0.1f, 0.005f, true},
               {std::numeric_limits<float>::quiet_NaN(), 0.1f, false}, {0.1f, 1e30f, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(word_geometry({"x", 0.1f, 0.1f, c.w, c.h}, box, 0).has_value(), c.placed) << c.w << " x " << c.h;
  }
}

TEST(TextLayerWords, WorkedExamples) {
  const bridge::PdfRecognizedText word{"x", 0.1f, 0.1f, 0.2f, 0.05f};
  // Width is 0.2 * 612 = 122.4 and height 0.05 * 792 = 39.6. The font size is the height divided
  // by 0.9, so 44. The box's bottom lies at 792 * (1 - 0.15) = 673.2, and the baseline is 0.2 of
  // the font size above it: 673.2 + 8.8 = 682.
  const auto upright = word_geometry(word, {0, 0, 612, 792}, 0);
  ASSERT_TRUE(upright);
  EXPECT_NEAR(upright->width, 122.4, 0.01);
  EXPECT_NEAR(upright->height, 39.6, 0.01);
  EXPECT_NEAR(upright->font_size, 44.0, 0.01);
  EXPECT_NEAR(upright->baseline_start.x, 61.2, 0.01);
  EXPECT_NEAR(upright->baseline_start.y, 682.0, 0.01);
  // After one turn the displayed page is 792 wide and 612 high, so the fractions apply to swapped
  // sides: 0.2 * 792 = 158.4 and 0.05 * 612 = 30.6, which gives font size 34. Along the page's own
  // x axis the baseline is at 0.15 * 612 - 0.2 * 34 = 85, and its y is 0.1 * 792 = 79.2.
  const auto turned = word_geometry(word, {0, 0, 612, 792}, 1);
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->width, 158.4, 0.01);
  EXPECT_NEAR(turned->height, 30.6, 0.01);
  EXPECT_NEAR(turned->font_size, 34.0, 0.01);
  EXPECT_NEAR(turned->baseline_start.x, 85.0, 0.01);
  EXPECT_NEAR(turned->baseline_start.y, 79.2, 0.01);
}

// The rotation table of the text layer and the page frame every other core
// operation uses agree on where a displayed point lies, for every rotation
// and a crop box away from the origin.
TEST(TextLayerWords, BaselineStartsAgreeWithThePageFrame) {
  const bridge::PdfRecognizedText word{"x", 0.15f, 0.3f, 0.2f, 0.05f};
  for (const engine::PageBox box : {engine::PageBox{0, 0, 612, 792}, engine::PageBox{40, 60, 500, 700}}) {
    for (int turns = 0; turns < 4; ++turns) {
      const auto g = word_geometry(word, box, turns);
      ASSERT_TRUE(g);
      const engine::PageFrame frame(box, turns);
      // This is the baseline as a fraction of the displayed height, measured from the top: the
      // word's bottom edge raised by 0.2 of the font size. For the upright 612 by 792 box that is
      // 0.35 - 8.8 / 792, about 0.339.
      const float v = word.y + word.h - 0.2f * g->font_size / frame.display_height();
      const engine::PagePoint expected = frame.to_point({word.x, v});
      EXPECT_NEAR(g->baseline_start.x, expected.x, 0.01) << "turns " << turns << ", box x " << box.x;
      EXPECT_NEAR(g->baseline_start.y, expected.y, 0.01) << "turns " << turns << ", box x " << box.x;
    }
  }
}

// Case and whatever follows the language part (region, encoding, modifier) are ignored. A data
// name such as "nld" isn't itself a tag, and a path never matches, so caller text can't become
// part of a file name.
TEST(RecognitionLanguages, TagsMapThroughAFixedTableOnly) {
  struct Case {
    const char* tag;
    const char* name;  // nullptr: not supported
  } cases[] = {{"nl", "nld"}, {"NL", "nld"}, {"nl-BE", "nld"}, {"en_US.UTF-8", "eng"}, {"de@euro", "deu"},
               {"../nld", nullptr}, {"nld", nullptr}, {"", nullptr}, {"C", nullptr}, {"/etc/passwd", nullptr}};
  for (const Case& c : cases) {
    const auto name = data_name_for_tag(c.tag);
    if (c.name == nullptr) {
      EXPECT_FALSE(name) << c.tag;
    } else {
      // The placeholder makes a missing name fail as an ordinary mismatch instead of reading an
      // empty optional.
      EXPECT_EQ(name.value_or("-"), c.name) << c.tag;
    }
  }
}

class LanguageFolder : public ::testing::Test {
 protected:
  // The content is a dummy, because the functions tested here go by file names and don't load the
  // data.
  void add(const std::string& name) { std::ofstream(folder / (name + ".traineddata")) << "x"; }
  ScratchFolder folder;
  // The test machine's own settings are hidden for the length of each test, leaving English from
  // LANG as the user's language.
  ScopedEnv language{"LANGUAGE", nullptr}, all{"LC_ALL", nullptr}, messages{"LC_MESSAGES", nullptr},
      lang{"LANG", "en_US.UTF-8"};
};

TEST_F(LanguageFolder, DutchMissingFallsBackToTheUsersLanguage) {
  add("eng");
  // Dutch has no data and drops out. The first "eng" is the user's language and the second is the
  // first language available; duplicates are kept.
  EXPECT_EQ(language_candidates(folder.path(), "nl"), (std::vector<std::string>{"eng", "eng"}));
}

TEST_F(LanguageFolder, RequestedLanguageComesFirst) {
  add("eng");
  add("nld");
  add("osd");
  // The order is the requested language, the user's languages, then the first available by name.
  // The "osd" file is never offered as a language.
  EXPECT_EQ(language_candidates(folder.path(), "nl"), (std::vector<std::string>{"nld", "eng", "eng"}));
  EXPECT_EQ(available_languages(folder.path()), (std::vector<std::string>{"eng", "nld"}));
}

TEST_F(LanguageFolder, UserLanguagesInTheirOrder) {
  // These replace the values the fixture cleared. LANGUAGE is a colon-separated list that goes
  // before LC_MESSAGES, and LANG adds no second "eng" here.
  ScopedEnv list("LANGUAGE", "fr:nl_NL:en");
  ScopedEnv messages_nl("LC_MESSAGES", "de_DE.UTF-8");
  EXPECT_EQ(user_languages(), (std::vector<std::string>{"fra", "nld", "eng", "deu"}));
  add("deu");
  add("ita");
  // With no language requested, the user's list is cut down to what is installed, which leaves
  // "deu"; the second one is the first available, ahead of "ita".
  EXPECT_EQ(language_candidates(folder.path(), std::nullopt), (std::vector<std::string>{"deu", "deu"}));
}

TEST_F(LanguageFolder, OtherwiseTheFirstAvailableOnly) {
  add("swe");
  add("ita");
  add("osd");
  // Neither Dutch nor the user's English is installed, so just one fallback is offered: "ita",
  // first by name although "swe" was added before it.
  EXPECT_EQ(language_candidates(folder.path(), "nl"), (std::vector<std::string>{"ita"}));
}

TEST_F(LanguageFolder, EmptyFolderOffersNothing) {
  EXPECT_TRUE(language_candidates(folder.path(), "nl").empty());
  // A folder that doesn't exist gives the same empty answer as an empty one and raises no error.
  EXPECT_TRUE(language_candidates(folder / "missing", "nl").empty());
}

TEST_F(LanguageFolder, DataFolderFromTheEnvironment) {
  {
    // The inner scope ends this override before the variable is unset below, so the second check
    // sees the built-in default.
    ScopedEnv prefix("TESSDATA_PREFIX", folder.path().c_str());
    EXPECT_EQ(data_folder(), folder.path());
  }
  ScopedEnv none("TESSDATA_PREFIX", nullptr);
  EXPECT_EQ(data_folder(), "/usr/share/tesseract-ocr/5/tessdata");
}

}  // namespace
}  // namespace folvane::ocr
