#include "navigation/walk_limits.h"

namespace folvane::navigation {

std::string dutch_count(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ".");
  return digits;
}

}  // namespace folvane::navigation
