// What PDFium's form interface reports of the widgets on a page of a saved
// file: read after the core has answered, with the library the core loaded.
#pragma once

#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::forms {

struct PdfiumWidget {
  std::string name;
  int type = -1;  // FPDF_FORMFIELD_*: 2 check box, 6 text field
  bool checked = false;
  std::string value;
  float left = 0, bottom = 0, right = 0, top = 0;
};

inline constexpr int kPdfiumCheckBox = 2, kPdfiumTextField = 6;

std::vector<PdfiumWidget> pdfium_widgets(const bridge::Bytes& pdf, int page);

}  // namespace folvane::forms
