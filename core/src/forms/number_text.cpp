#include "forms/number_text.h"

#include <cstdio>

namespace folvane::forms {

std::string number_text(float value) {
  // glibc prints the exact binary value, rounded to nearest with ties to even.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
  std::string text = buf;
  const auto point = text.find('.');
  if (point != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace folvane::forms
