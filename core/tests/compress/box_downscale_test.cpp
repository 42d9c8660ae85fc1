// The box filter on hand-checked samples.
#include <gtest/gtest.h>

#include "compress/box_downscale.h"

namespace folvane::test {
namespace {

using bridge::Bytes;

// One call of the filter and its result. Samples run row by row with the components of a pixel
// side by side, so source holds src_w * src_h * components bytes.
struct BoxCase {
  const char* what;
  Bytes source;
  std::uint32_t src_w, src_h;
  int components;
  std::uint32_t dst_w, dst_h;
  Bytes expected;
};

// Each result is the mean of its span: 0 and 255 give 127.5, rounded to 128, and 255, 255 and 0
// give 170.
TEST(BoxDownscale, AveragesEachSpanWithRounding) {
  const std::vector<BoxCase> cases = {
      {"row of five to two: spans [0,2) and [2,5)", {0, 255, 255, 255, 0}, 5, 1, 1, 2, 1, {128, 170}},
      {"two by two to one, rounding half up", {10, 20, 30, 41}, 2, 2, 1, 1, 1, {25}},
      {"components kept apart", {0, 100, 200, 255, 101, 0}, 2, 1, 3, 1, 1, {128, 101, 100}},
      {"same size copies", {1, 2, 3, 4, 5, 6}, 3, 2, 1, 3, 2, {1, 2, 3, 4, 5, 6}},
      {"three rows to two: spans [0,1) and [1,3)", {9, 10, 20}, 1, 3, 1, 1, 2, {9, 15}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(compress::box_downscale(c.source, c.src_w, c.src_h, c.components, c.dst_w, c.dst_h), c.expected);
  }
}

}  // namespace
}  // namespace folvane::test
