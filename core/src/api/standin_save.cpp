// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<u32> pdf_add_recognized_text(u32, u32, List<PdfRecognizedText>) { return unavailable(); }
Outcome<bool> pdf_page_needs_ocr(u32, u32) { return unavailable(); }

}  // namespace folvane::api
