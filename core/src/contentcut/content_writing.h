// How the content cut writes what it changes: numbers, strings and the TJ
// arrays of the glyphs that stay.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "contentcut/content_tokens.h"

namespace folvane::contentcut {

// A number as content writes it: at most `decimals` decimals, no trailing
// zeros.
std::string number_text(double v, int decimals = 4);

// The bytes as a hexadecimal string.
std::string hex_string(const std::string& bytes);

// The operand's value when it is a finite number.
std::optional<double> num(QPDFObjectHandle o);
std::optional<double> num(const ContentObject& o);

// A TJ array being written: kept glyph bytes gather into strings, gaps
// into numbers (thousandths of the font size, as TJ counts them).
class ShownArray {
 public:
  void glyph(std::string_view bytes);
  void gap(double thousandths);
  std::string finish();

 private:
  void flush_gap();
  std::vector<std::string> parts_;
  std::string pending_;
  double gap_ = 0;
};

}  // namespace folvane::contentcut
