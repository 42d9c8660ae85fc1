// The theme's surface colours and their interpolation.
#include <gtest/gtest.h>

#include "core/theme/surfaces.h"

namespace folvane::app {
namespace {

// With no other set the fraction has no effect, even halfway.
TEST(Surfaces, LerpWithoutAnOtherSetIsThisSet) {
  EXPECT_EQ(Surfaces::light().lerp(std::nullopt, 0.5), Surfaces::light());
}

// Truncated, not rounded: halfway, alpha 31 to 102 is 66.5 and gives 66, red 27 to 0 is 13.5 and
// gives 13.
TEST(Surfaces, LerpAtTheEndsGivesEitherSetAndBetweenEachChannelTruncated) {
  EXPECT_EQ(Surfaces::light().lerp(Surfaces::dark(), 0), Surfaces::light());
  EXPECT_EQ(Surfaces::light().lerp(Surfaces::dark(), 1), Surfaces::dark());
  // shadow: 0x1F1B1D22 to 0x66000000 halfway
  EXPECT_EQ(Surfaces::light().lerp(Surfaces::dark(), 0.5).shadow, QColor(13, 14, 17, 66));
}

// rgba() includes alpha, so the shadow's 0x1F is checked too.
TEST(Surfaces, TheTwoSetsHoldTheThemesColours) {
  EXPECT_EQ(Surfaces::light().background.rgba(), 0xFFEFEEEAu);
  EXPECT_EQ(Surfaces::dark().panel.rgba(), 0xFF16191Fu);
  EXPECT_EQ(Surfaces::light().shadow.rgba(), 0x1F1B1D22u);
}

}  // namespace
}  // namespace folvane::app
