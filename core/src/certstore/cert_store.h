// The certificate store as the signing service sees it: the user's NSS
// database (our counterpart of the personal store) followed by the PKCS#12
// files imported in this run.
#pragma once

#include <string>

#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::certstore {

// Keyed certificates, the database's first; a certificate in both is listed
// once, as found in the database. Unreadable ones are left out.
engine::Result<bridge::List<bridge::PdfCertificate>> list_certificates();

// The chain of a keyed certificate, leaf first, without a self-issued root.
engine::Result<bridge::List<bridge::Bytes>> certificate_chain(const std::string& id);

// `data` signed by the certificate's key (see nss_sign).
engine::Result<bridge::Bytes> sign_with_certificate(const std::string& id, const bridge::Bytes& data, bool is_ec);

// Imports a PKCS#12 file for this run and describes its keyed certificate.
engine::Result<bridge::PdfCertificate> import_pfx(const bridge::Bytes& pfx, const std::string& password);

// Describes one DER certificate; its id is the empty text.
engine::Result<bridge::PdfCertificate> describe_certificate(const bridge::Bytes& der);

}  // namespace folvane::certstore
