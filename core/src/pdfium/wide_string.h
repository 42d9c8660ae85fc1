// Text handed to PDFium as FPDF_WIDESTRING: UTF-16LE code units with a
// terminating zero unit.
#pragma once

#include <string_view>
#include <vector>

#include "util/utf8_codec.h"

namespace folvane::pdfium {

inline std::vector<unsigned short> wide_string(std::string_view utf8) {
  const std::vector<char16_t> units = util::to_utf16(utf8);
  std::vector<unsigned short> out(units.begin(), units.end());
  out.push_back(0);
  return out;
}

}  // namespace folvane::pdfium
