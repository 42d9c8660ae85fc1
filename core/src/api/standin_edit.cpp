// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<Unit> pdf_add_form_fields(u32, List<PdfNewField>) { return unavailable(); }

}  // namespace folvane::api
