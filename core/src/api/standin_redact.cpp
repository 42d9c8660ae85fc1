// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<Unit> pdf_redact(u32, List<PdfRedaction>) { return unavailable(); }

}  // namespace folvane::api
