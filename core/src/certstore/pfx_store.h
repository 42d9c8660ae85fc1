// PKCS#12 files the user opened, parsed in memory with OpenSSL (its legacy
// provider too, for RC2 and 3DES files) and kept for the rest of the run;
// nothing is persisted. One process-wide list in import order, behind one
// mutex that callers hold while they search it and use a key.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "certstore/keyed_certificate.h"
#include "engine/result.h"

namespace folvane::certstore {

// The lock of the imported list.
std::unique_lock<std::mutex> lock_imports();

// Parses the file and registers it; answers its keyed certificate.
engine::Result<KeyedCertificate> pfx_import(const bridge::Bytes& pfx, const std::string& password);

// The following need the lock held.

// Every imported keyed certificate not yet in `list`, in import order.
void add_imported_certificates(KeyedCertificates& list);

// The signature by the key of the imported certificate with that id, as
// nss_sign answers it; nothing when no import holds that id.
std::optional<engine::Result<bridge::Bytes>> pfx_sign(const std::string& id, const bridge::Bytes& data, bool is_ec);

// The chain of the imported certificate with that id, leaf first, built from
// the file's and the system's CA certificates, self-issued ones after the
// leaf left out; the leaf alone when no chain is found.
std::optional<bridge::List<bridge::Bytes>> pfx_chain(const std::string& id);

}  // namespace folvane::certstore
