// What the stores answer about a certificate with a private key.
#pragma once

#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::certstore {

struct KeyedCertificate {
  std::string id;       // certificate_id of der
  bridge::Bytes der;
};

using KeyedCertificates = std::vector<KeyedCertificate>;

// Appends the entry unless its id is already listed.
void add_unless_listed(KeyedCertificates& list, KeyedCertificate entry);

}  // namespace folvane::certstore
