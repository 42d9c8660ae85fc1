// A certificate OpenSSL holds, as the DER octets the rest of the engine keeps.
#pragma once

#include <openssl/crypto.h>
#include <openssl/x509.h>

#include "folvane/bridge/types.h"

namespace folvane::lock {

// Empty when OpenSSL cannot encode it.
inline bridge::Bytes certificate_der(X509* certificate) {
  unsigned char* out = nullptr;
  const int n = i2d_X509(certificate, &out);
  if (n <= 0) return {};
  bridge::Bytes der(out, out + n);
  OPENSSL_free(out);
  return der;
}

}  // namespace folvane::lock
