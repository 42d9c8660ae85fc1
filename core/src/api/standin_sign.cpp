// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<List<Bytes>> cert_chain_system(Str) { return unavailable(); }
Outcome<PdfCertificate> cert_describe(Bytes) { return unavailable(); }
Outcome<PdfCertificate> cert_import_pfx(Bytes, Str) { return unavailable(); }
Outcome<List<PdfCertificate>> cert_list_system() { return unavailable(); }
Outcome<Bytes> cert_sign_system(Str, Bytes, bool) { return unavailable(); }

}  // namespace folvane::api
