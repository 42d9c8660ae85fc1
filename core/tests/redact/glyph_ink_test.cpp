// The glyph ink the cut in the content stream asks: which characters lie at
// an origin, whether one of them is covered, and whether every covered one
// was taken out.
#include <gtest/gtest.h>

#include "redact/glyph_ink.h"

namespace folvane::redact {
namespace {

using Verdict = GlyphInk::Verdict;

TEST(GlyphInk, AnOriginIsClearCoveredOrUnknown) {
  // Two characters at (100, 700): a repeat for bold, the second covered;
  // one at (110, 700) clear; one at (100, 676) on the next line.
  const GlyphInk ink({{100, 700, false}, {110, 700, false}, {100, 700, true}, {100, 676, false}});
  const struct {
    double x, y;
    Verdict verdict;
  } cases[] = {
      {100, 700, Verdict::covered},  // any character there covered
      {100.2, 699.8, Verdict::covered},
      {110, 700, Verdict::clear},
      {100, 676, Verdict::clear},
      {105, 700, Verdict::unknown},  // between two glyphs
      {100, 688, Verdict::unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ink.at(c.x, c.y), c.verdict) << c.x << "," << c.y;
  EXPECT_EQ(GlyphInk().at(100, 700), Verdict::unknown);
}

TEST(GlyphInk, EveryCoveredCharacterMustBeTakenOut) {
  const GlyphInk ink({{100, 700, true}, {110, 700, true}, {120, 700, false}});
  EXPECT_TRUE(ink.taken_out({{110.1, 700}, {100, 699.9}}));
  EXPECT_FALSE(ink.taken_out({{100, 700}})) << "the one at 110 stays";
  EXPECT_FALSE(ink.taken_out({{100, 700}, {120, 700}}));
  EXPECT_TRUE(GlyphInk({{120, 700, false}}).taken_out({}));
}

}  // namespace
}  // namespace folvane::redact
