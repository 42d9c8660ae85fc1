// A one-page form whose field tree is nested and may name its kids more
// than once: the fixture of the form-walk guard, for the core's tests and
// the application's tests of the real core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/pdf_builder.h"

namespace folvane::test {

// A page whose one text field sits `levels` levels below the top of the
// form, each level naming its child `copies` times. The field's appearance
// is a black bar from (100, 600) to (300, 650).
inline std::vector<std::uint8_t> nested_form(int levels, int copies) {
  PdfBuilder b;
  const int bar = b.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 50]", "0 g 0 0 200 50 re f");
  std::vector<int> chain;
  for (int i = 0; i <= levels; ++i) chain.push_back(b.reserve());
  for (int i = 0; i <= levels; ++i) {
    std::string dict = "<< /T (n" + std::to_string(i) + ")";
    if (i > 0) dict += " /Parent " + ref(chain[i - 1]);
    if (i < levels) {
      dict += " /Kids [";
      for (int c = 0; c < copies; ++c) dict += ref(chain[i + 1]) + " ";
      dict += "]";
    } else {
      dict += " /FT /Tx /V (x) /Type /Annot /Subtype /Widget /F 4 /Rect [100 600 300 650] /AP << /N " + ref(bar) + " >>";
    }
    b.set(chain[i], dict + " >>");
  }
  const int form = b.add("<< /Fields [" + ref(chain[0]) + "] /DA (/Helv 0 Tf 0 g) >>");
  b.catalog_entries("/AcroForm " + ref(form));
  b.page({"", "[0 0 612 792]", std::nullopt, 0, "/Annots [" + ref(chain[levels]) + "]"});
  return b.build();
}

}  // namespace folvane::test
