// The number texts of form-field updates.
#include <gtest/gtest.h>

#include <cmath>

#include "forms/number_text.h"

namespace folvane::forms {
namespace {

// Feeds floats to number_text and compares the resulting decimal text: at most two decimals, no
// exponent for 1e6 and no sign on a result of zero.
TEST(NumberText, RoundsToTwoDecimalsAndDropsTrailingZeros) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {12.0f, "12"},       {11.2f, "11.2"},  {0.754f, "0.75"},     {100.0f, "100"},  {-0.001f, "0"},
      {-0.0f, "0"},        {0.0f, "0"},      {0.78f, "0.78"},      {1.17f, "1.17"},  {158.8f, "158.8"},
      {0.125f, "0.12"},    {0.375f, "0.38"}, {-2.5f, "-2.5"},      {-0.004f, "0"},   {-0.005f, "0"},
      {0.995f, "1"},    {9.999f, "10"},   {612.0f, "612"},      {1e6f, "1000000"}, {0.1f, "0.1"},
      {-12.345f, "-12.35"}, {0.5f, "0.5"},
  };
  // Exact ties go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38.
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace folvane::forms
