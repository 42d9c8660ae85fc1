// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<PdfCompressed> pdf_compress_bytes(Bytes, PdfCompressLevel) { return unavailable(); }

}  // namespace folvane::api
