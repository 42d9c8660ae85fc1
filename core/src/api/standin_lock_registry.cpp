// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

PdfLock pdf_lock_level(u32) { return PdfLock::none; }
Unit pdf_raise_lock(u32, PdfLock) { return {}; }
PdfSignatureState pdf_signature_state(u32) { return {}; }

}  // namespace folvane::api
