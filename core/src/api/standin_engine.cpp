// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Unit pdf_close(u32) { return {}; }
Outcome<Unit> pdf_init(Opt<Str>) { return unavailable(); }
Outcome<PdfDocumentInfo> pdf_merge(List<u32>) { return unavailable(); }
Outcome<PdfDocumentInfo> pdf_open_bytes(Bytes, Opt<Str>) { return unavailable(); }
Outcome<PdfDocumentInfo> pdf_open_file(Str, Opt<Str>) { return unavailable(); }
Outcome<PdfRendered> pdf_render_page(u32, u32, u32, u32) { return unavailable(); }

}  // namespace folvane::api
