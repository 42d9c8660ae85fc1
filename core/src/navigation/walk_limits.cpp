/*
 * Writes a count with a point before each group of three digits from the right: 1234567 becomes
 * 1.234.567.
 */
#include "navigation/walk_limits.h"

namespace folvane::navigation {

std::string dutch_count(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

}  // namespace folvane::navigation
