// The rules redaction decides by, as tables: character coverage, overlap and
// containment, path segments, page groups, the terms that filter the
// document information and the texts beside the pages, the new names of
// renamed destinations, and the dates of a packet made anew.
#include <gtest/gtest.h>

#include "engine/redaction_rebuild.h"
#include "meta/xmp_packet.h"
#include "redact/redact_area.h"
#include "redact/name_renaming.h"
#include "redact/redact_job.h"
#include "redact/term_removal.h"

namespace folvane::redact {
namespace {

TEST(RedactRules, CharacterCoverage) {
  const Box box{0, 0, 10, 10};
  const struct {
    const char* what;
    Box box;
    std::vector<RedactArea> areas;
    bool covered;
  } cases[] = {
      {"a sliver at the right edge", box, {{9.9f, 0, 20, 10}}, true},
      {"one corner", box, {{-5, -5, 0.5f, 0.5f}}, true},
      {"touching the left edge", box, {{-5, 0, 0, 10}}, false},
      {"touching the top edge", box, {{0, 10, 10, 20}}, false},
      {"wholly inside", box, {{-5, -5, 20, 20}}, true},
      {"beside", box, {{10, 0, 20, 10}}, false},
      {"empty box inside the area grown 0.5 pt", {10.4f, 2, 10.4f, 8}, {{0, 0, 10, 10}}, true},
      {"empty box 0.6 pt outside", {10.6f, 2, 10.6f, 8}, {{0, 0, 10, 10}}, false},
      // A hit's area takes a character by the centre of its box.
      {"a hit's area over the centre", box, {{4, 4, 6, 6, true}}, true},
      {"a hit's area ending on the centre", box, {{-5, 0, 5, 10, true}}, true},
      {"a hit's area reaching 4.9 pt in", box, {{-5, 0, 4.9f, 10, true}}, false},
      {"a hit's area beside, a hand-drawn one over a corner", box, {{-5, 0, 4.9f, 10, true}, {9, 9, 12, 12}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(char_covered(c.box, c.areas), c.covered) << c.what;
}

TEST(RedactRules, OverlapContainmentAndSegments) {
  const RedactArea area{100, 100, 200, 150};
  EXPECT_FALSE(overlaps({200, 100, 250, 150}, area)) << "touching the right edge";
  EXPECT_FALSE(overlaps({100, 150, 200, 160}, area)) << "touching the top edge";
  EXPECT_TRUE(overlaps({199, 149, 250, 160}, area));
  EXPECT_TRUE(contained_in_any({99.5f, 99.5f, 200.5f, 150.5f}, {area})) << "0.5 pt outside on every side";
  EXPECT_FALSE(contained_in_any({99.4f, 100, 200, 150}, {area}));

  const struct {
    const char* what;
    double x0, y0, x1, y1;
    bool meets;
  } segments[] = {
      {"crossing with both ends outside", 50, 90, 250, 160, true},
      {"passing below", 50, 90, 250, 95, false},
      {"ending on the border", 50, 125, 100, 125, true},
      {"along the top edge", 0, 150, 300, 150, true},
      {"a point inside", 150, 120, 150, 120, true},
      {"diagonal past the corner", 190, 170, 230, 130, false},
  };
  for (const auto& s : segments) EXPECT_EQ(segment_meets(s.x0, s.y0, s.x1, s.y1, area), s.meets) << s.what;
}

TEST(RedactRules, AreasFollowTheShownPage) {
  // A mark over the top-left corner of the page as shown.
  const bridge::PdfNormRect mark{0, 0, 0.1f, 0.1f};
  const struct {
    int rotation;
    RedactArea expected;
  } cases[] = {
      {0, {0, 756, 60, 840}},
      {1, {0, 0, 60, 84}},  // turned clockwise: the shown top-left is the page's bottom-left
  };
  for (const auto& c : cases) {
    const auto areas = redact_areas(engine::PageFrame({0, 0, 600, 840}, c.rotation), {mark});
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NEAR(areas[0].left, c.expected.left, 0.01) << c.rotation;
    EXPECT_NEAR(areas[0].bottom, c.expected.bottom, 0.01) << c.rotation;
    EXPECT_NEAR(areas[0].right, c.expected.right, 0.01) << c.rotation;
    EXPECT_NEAR(areas[0].top, c.expected.top, 0.01) << c.rotation;
  }
}

TEST(RedactRules, MarksGroupByPageInOrderOfFirstAppearance) {
  const std::vector<bridge::PdfRedaction> marks = {
      {2, {0.1f, 0.1f, 0.1f, 0.1f}}, {0, {0.2f, 0.2f, 0.1f, 0.1f}}, {2, {0.3f, 0.3f, 0.1f, 0.1f}}};
  const auto groups = group_by_page(marks);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].page, 2u);
  ASSERT_EQ(groups[0].rects.size(), 2u);
  EXPECT_FLOAT_EQ(groups[0].rects[0].x, 0.1f);
  EXPECT_FLOAT_EQ(groups[0].rects[1].x, 0.3f);
  EXPECT_EQ(groups[1].page, 0u);
}

TEST(RedactRules, SignificantTerms) {
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> terms;
  } cases[] = {
      {{" Jansen "}, {"jansen"}},
      {{"Jansen,"}, {"jansen"}},
      {{"«Straße»"}, {"straße"}},
      {{"(ab)", "xy", "é"}, {}},
      {{"ÅSA", "åsa"}, {"åsa", "åsa"}},
      {{"İlk"}, {"i̇lk"}},  // full lower-casing lengthens İ
      {{"..."}, {}},
  };
  for (const auto& c : cases) {
    std::vector<RedactedWord> words;
    for (const std::string& w : c.words) words.push_back({w});
    std::vector<std::string> terms;
    for (const RedactedTerm& t : engine::significant_terms(words)) terms.push_back(t.text);
    EXPECT_EQ(terms, c.terms) << c.words.front();
  }
}

// A word is a whole word unless a word character of the page touches it on
// a side where it kept its last character: punctuation trimmed off stood
// between it and its neighbour.
TEST(RedactRules, TermsKnowWhetherTheyWereWholeWords) {
  const struct {
    RedactedWord word;
    bool whole;
  } cases[] = {
      {{"Runtime", false, false}, true},
      {{"Salsa", false, true}, false},
      {{"grind", true, false}, false},
      {{"[Runtime]", true, true}, true},
      {{"Runtime]", true, true}, false},
  };
  for (const auto& c : cases) {
    const auto terms = engine::significant_terms({c.word});
    ASSERT_EQ(terms.size(), 1u) << c.word.text;
    EXPECT_EQ(terms[0].whole_word, c.whole) << c.word.text;
  }
}

TEST(RedactRules, InformationValuesWithoutTerms) {
  using engine::metadata_value_without_terms;
  const std::vector<RedactedTerm> terms = {{"jansen", true}};
  const struct {
    std::optional<std::string> value;
    std::vector<RedactedTerm> terms;
    std::optional<std::string> kept;
  } cases[] = {
      {"Offerte Jansen", terms, "Offerte"},
      {"OFFERTE JANSEN BV", terms, "OFFERTE BV"},
      {"Offerte Jansens", terms, "Offerte Jansens"},
      {"Offerte Jansens", {{"jansen", false}}, "Offerte s"},
      {"Offerte Pietersen", terms, "Offerte Pietersen"},
      {"Jansen", terms, std::nullopt},
      {"Offerte Jansen", {}, "Offerte Jansen"},
      {std::nullopt, terms, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(metadata_value_without_terms(c.value, c.terms), c.kept) << c.value.value_or("-");
}

TEST(RedactRules, TextsLoseTheTermsAndKeepTheirOtherWords) {
  const struct {
    std::string text;
    std::vector<RedactedTerm> terms;
    std::string kept;
  } cases[] = {
      {"Hoofdstuk 1 over Jansen", {{"jansen", true}}, "Hoofdstuk 1 over"},
      {"Klant  JANSEN in detail", {{"jansen", true}}, "Klant in detail"},
      {"klant.Jansen", {{"jansen", true}}, "klant."},
      {"Jansen-Jansen & Åsa", {{"jansen", true}, {"åsa", true}}, "- &"},
      {"Geen  naam  hier", {{"jansen", true}}, "Geen  naam  hier"},  // untouched, spacing and all
      {"", {{"jansen", true}}, ""},
      // Whole words keep the longer words that hold the term.
      {"Getting together with the team", {{"the", true}}, "Getting together with team"},
      {"Getting together with the team", {{"the", false}}, "Getting toger with team"},
      {"5. Cachegrind: a cache and branch-prediction profiler", {{"cache", true}},
       "5. Cachegrind: a and branch-prediction profiler"},
      {"[Runtime Configuration] and runtime_x", {{"runtime", true}}, "[ Configuration] and runtime_x"},
      {"Compiler options", {{"compiler", true}}, "options"},
      {"Salsa20", {{"salsa", false}}, "20"},
      // Other white space stays as it was; the search folds case and accents.
      {"Zie\u00a0p.\u00a03 over Jansen", {{"jansen", true}}, "Zie\u00a0p.\u00a03 over"},
      {"Zie\u00a0JANSEN\u00a0hier", {{"jansen", true}}, "Zie\u00a0hier"},
      {"Caf\u00e9 Jans\u00e9n", {{"jansen", true}}, "Caf\u00e9"},
      // Texts of plain ASCII the search still finds a term in: joined white
      // space, a term written with a ligature or an accent.
      {"Klant  Jansen kwam", {{"klant jansen", true}}, "kwam"},
      {"De \ufb01nale van Jansen", {{"finale", true}}, "De van Jansen"},
      {"De FINALE van Jansen", {{"\ufb01nale", true}}, "De van Jansen"},
      {"Het ASA-blok", {{"\u00e5sa", true}}, "Het -blok"},
  };
  for (const auto& c : cases) EXPECT_EQ(TermRemoval(c.terms).without_terms(c.text), c.kept) << c.text;
  const TermRemoval removal({{"jansen", true}});
  EXPECT_TRUE(removal.bytes_hold("https://example.org/JANSENS"));
  EXPECT_TRUE(removal.holds("Bij JANSEN."));
  EXPECT_FALSE(removal.holds("Bij Jansens."));
  EXPECT_FALSE(TermRemoval({}).holds("Jansen"));
}

// A renamed name is unique: it meets neither a name that stays nor another
// renamed one, and every reference to one name gets the same new name.
TEST(RedactRules, RenamedNamesAreUnique) {
  const TermRemoval removal({{"salsa", false}, {"compiler", true}});
  NameRenaming names(removal, {"20", "20-2x", "Salsa20", "salsa.20", "Compiler", "Compiler options", "options",
                               "bestemming"});
  const struct {
    std::string name, renamed;
  } cases[] = {
      {"20", "20"},
      {"options", "options"},
      {"Compiler", "bestemming-2"},
      {"Compiler options", "options-2"},
      {"Salsa20", "20-2"},
      {"salsa.20", ".20"},
      {"Salsa20", "20-2"},
      {"Salsa21", "21"},  // named by a link only
      {"Compilers", "Compilers"},
  };
  for (const auto& c : cases) EXPECT_EQ(names.renamed(c.name), c.renamed) << c.name;
}

TEST(RedactRules, PacketDatesFromInformationDates) {
  const struct {
    const char* pdf;
    std::optional<std::string> xmp;
  } cases[] = {
      {"D:20240102030405+01'00'", "2024-01-02T03:04:05+01:00"},
      {"D:20240102030405Z", "2024-01-02T03:04:05Z"},
      {"D:202401021304", "2024-01-02T13:04"},
      {"D:2024", "2024"},
      {"D:20240102", "2024-01-02"},
      {"gisteren", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(meta::xmp_date(c.pdf), c.xmp) << c.pdf;
}

}  // namespace
}  // namespace folvane::redact
