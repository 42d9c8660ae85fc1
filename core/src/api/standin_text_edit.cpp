// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<PdfObjectEditResult> pdf_edit_object_text(u32, u32, u32, Str, Opt<PdfFallbackFont>) { return unavailable(); }
Outcome<PdfBlockEditResult> pdf_edit_text_block(u32, u32, List<u32>, Str, Opt<PdfFallbackFont>, bool, Opt<PdfLineLayout>) { return unavailable(); }
Outcome<Unit> pdf_remove_text_objects(u32, u32, List<u32>) { return unavailable(); }

}  // namespace folvane::api
