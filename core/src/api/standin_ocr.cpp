// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<u32> pdf_ocr_page(u32, u32, Opt<Str>) { return unavailable(); }

}  // namespace folvane::api
