// Numbers narrowed for the wire, defined for every input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bridge/narrowing.h"

namespace folvane::test {
namespace {

using app::wire::lowBits32;
using app::wire::narrowF32;

// Tables of inputs and expected results fix what lowBits32 and narrowF32 give at the edges:
// wraparound, negative numbers, NaN, infinities and rounding ties. C++ leaves the conversion of an
// out-of-range real to an integer undefined, so those rows matter as much as the ordinary ones.
// The tests share no state.
TEST(Narrowing, IntegersTravelAsTheirLow32Bits) {
  const struct {
    long long in;
    std::uint32_t out;
  } cases[] = {
      {0, 0}, {1, 1}, {4294967295LL, 4294967295u}, {4294967296LL, 0}, {4294967297LL, 1}, {-1, 0xFFFFFFFFu},
      {-4294967296LL, 0}, {std::numeric_limits<long long>::min(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(lowBits32(c.in), c.out) << c.in;
}

// The fraction is cut towards zero before the wrap: -1.5 becomes -1, then 0xFFFFFFFF. 1e300 is a
// multiple of 2^32, so its low bits are all zero.
TEST(Narrowing, RealsGiveTheLowBitsOfTheirIntegralPartAndZeroForNaNOrInfinity) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    std::uint32_t out;
  } cases[] = {
      {0.0, 0}, {7.9, 7}, {-1.0, 0xFFFFFFFFu}, {-1.5, 0xFFFFFFFFu}, {4294967297.0, 1}, {1e300, 0},
      {std::nan(""), 0}, {inf, 0}, {-inf, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(lowBits32(c.in), c.out) << c.in;
}

TEST(Narrowing, RealsBecomeTheNearestFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  const float max = std::numeric_limits<float>::max();
  // The largest float is 2^128 - 2^104, so half a step above it is 2^103. Adding 2^102 stays below
  // that tie; adding 2^103 hits it and rounds to even, which is infinity.
  const double maxD = max;
  const struct {
    const char* what;
    double in;
    float out;
  } cases[] = {
      {"0.1 rounds to nearest", 0.1, 0.1f},
      {"0.25 is exact", 0.25, 0.25f},
      {"1e39 overflows to infinity", 1e39, inf},
      {"-1e39 overflows to minus infinity", -1e39, -inf},
      {"just above the largest float rounds down to it", maxD + 0x1p102, max},
      {"halfway to 2^128 rounds to infinity", maxD + 0x1p103, inf},
      {"infinity stays", std::numeric_limits<double>::infinity(), inf},
      {"a tiny value underflows to zero", 1e-50, 0.0f},
      {"a negative value keeps its sign", -2.5, -2.5f},
  };
  for (const auto& c : cases) EXPECT_EQ(narrowF32(c.in), c.out) << c.what;
  // NaN equals nothing, itself included, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(narrowF32(std::nan(""))));
}

}  // namespace
}  // namespace folvane::test
