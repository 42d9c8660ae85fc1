#pragma once

#include <stdexcept>
#include <string>

namespace folvane::bridge {

// A message that breaks the wire encoding (too short, negative count,
// ill-formed UTF-8, enum index out of range, bytes left over).
class WireError : public std::runtime_error {
 public:
  explicit WireError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace folvane::bridge
