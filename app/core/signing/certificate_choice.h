#pragma once
// What the certificate dialog answers: the certificate to sign with and the
// optional reason and place, each trimmed.
#include <QString>
#include <optional>

#include "core/signing/signing_certificate.h"

namespace folvane::app {

struct CertificateChoice {
  SigningCertificate certificate;
  std::optional<QString> reason;
  std::optional<QString> location;
};

// The text trimmed, or nothing when that leaves it empty.
std::optional<QString> trimmedOrNone(const QString& text);

}  // namespace folvane::app
