// Numbers narrowed for the wire: an integer bound for a u32 field travels as
// its low 32 bits, a real bound for an f32 field as the nearest float. Both
// are defined for every input, NaN, infinities and negatives included.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace folvane::app::wire {

// Low 32 bits of an integer, two's complement: -1 becomes 0xFFFFFFFF,
// 4294967297 becomes 1.
template <std::integral I>
constexpr std::uint32_t lowBits32(I value) {
  // Conversion to an unsigned type is defined modulo 2^n.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

// Low 32 bits of a real's integral part; NaN and infinities become 0.
inline std::uint32_t lowBits32(double value) {
  if (!std::isfinite(value)) return 0;
  double wrapped = std::fmod(std::trunc(value), 4294967296.0);  // exact, within (-2^32, 2^32)
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<std::uint32_t>(wrapped);
}

// The float nearest to `value` (ties to even), as IEEE 754 rounds it: values
// beyond the float range become infinities, NaN stays NaN. A plain cast is
// undefined for finite values outside the float range.
inline float narrowF32(double value) {
  static_assert(std::numeric_limits<float>::is_iec559);
  constexpr double kMax = std::numeric_limits<float>::max();
  // Halfway between the largest float and 2^128: from there on the value
  // rounds to infinity.
  constexpr double kOverflow = kMax + 0x1p103;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  if (value > kMax) return static_cast<float>(kMax);
  if (value < -kMax) return static_cast<float>(-kMax);
  return static_cast<float>(value);
}

}  // namespace folvane::app::wire
