// How every non-integer quantity of a form-field update is written: two
// decimals at most, no trailing zeros, never "-0".
#pragma once

#include <string>

namespace folvane::forms {

// Fixed notation with two decimals (the float's exact value rounded to
// nearest, ties to even), then trailing zeros and a trailing point removed;
// minus zero becomes "0". 12.0 gives "12", 0.754 gives "0.75".
std::string number_text(float value);

}  // namespace folvane::forms
