// Bridge bodies of the certificate store: listing, chains, key signing,
// PKCS#12 import and describing one certificate.
#include "bridge/bodies.h"
#include "certstore/cert_store.h"

namespace folvane::api {

Outcome<List<Bytes>> cert_chain_system(Str id) { return engine::to_outcome(certstore::certificate_chain(id)); }

Outcome<PdfCertificate> cert_describe(Bytes der) { return engine::to_outcome(certstore::describe_certificate(der)); }

Outcome<PdfCertificate> cert_import_pfx(Bytes pfx, Str password) {
  return engine::to_outcome(certstore::import_pfx(pfx, password));
}

Outcome<List<PdfCertificate>> cert_list_system() { return engine::to_outcome(certstore::list_certificates()); }

Outcome<Bytes> cert_sign_system(Str id, Bytes data, bool is_ec) {
  return engine::to_outcome(certstore::sign_with_certificate(id, data, is_ec));
}

}  // namespace folvane::api
