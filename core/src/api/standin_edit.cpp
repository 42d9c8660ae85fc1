// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<Unit> pdf_add_form_fields(u32, List<PdfNewField>) { return unavailable(); }
Outcome<Unit> pdf_add_image(u32, u32, Bytes, u32, u32, PdfNormRect) { return unavailable(); }
Outcome<Unit> pdf_add_ink(u32, u32, PdfNormRect, List<PdfInkStroke>, u32, f32) { return unavailable(); }
Outcome<Unit> pdf_add_text(u32, u32, f32, f32, List<Str>, f32, f32, f32, u32, bool, bool, bool, Opt<Str>, Opt<Str>, Opt<Str>) { return unavailable(); }
Outcome<Unit> pdf_reorder_pages(u32, List<u32>) { return unavailable(); }

}  // namespace folvane::api
