// Sort keys that order values which are not numbers, so that sorting stays
// well defined on a damaged page: such a value sorts as the smallest.
#pragma once

#include <cmath>
#include <limits>

namespace folvane::text {

inline float sort_key(float v) { return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v; }

}  // namespace folvane::text
