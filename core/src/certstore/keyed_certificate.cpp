/*
 * Keeps a list free of repeated ids by searching it before each append, so the earliest entry
 * wins.
 */
#include "certstore/keyed_certificate.h"

#include <algorithm>

namespace folvane::certstore {

void add_unless_listed(KeyedCertificates& list, KeyedCertificate entry) {
  const bool listed = std::any_of(list.begin(), list.end(), [&](const KeyedCertificate& e) { return e.id == entry.id; });
  if (!listed) list.push_back(std::move(entry));
}

}  // namespace folvane::certstore
