// The user's NSS certificate database, sql:$HOME/.pki/nssdb, shared with the
// desktop's browsers and mail programs (smart cards and tokens through its
// PKCS#11 modules). Every call opens it afresh (creating an empty database
// when the folder is missing) and shuts it down at its end. The private key
// never leaves NSS; a database password or token PIN is asked through
// pinentry.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "certstore/keyed_certificate.h"
#include "engine/result.h"

namespace folvane::certstore {

// The database's certificates that have a private key, in its order.
engine::Result<KeyedCertificates> nss_keyed_certificates();

// What a search by id found in the database: nothing, or the answer of the
// operation on that certificate.
template <class T>
using Found = std::optional<engine::Result<T>>;

// The signature of `data` by the key of the certificate with that id:
// PKCS #1 v1.5 over the SHA-256 DigestInfo of `data` for RSA (EC flag
// false), raw r followed by s for EC (`data` signed as it is).
engine::Result<Found<bridge::Bytes>> nss_sign(const std::string& id, const bridge::Bytes& data, bool is_ec);

// The certificate's chain as NSS builds it, leaf first, for certificate signing.
engine::Result<Found<bridge::List<bridge::Bytes>>> nss_chain(const std::string& id);

// The user's database's certificates by what its e-mail trust flag (the
// one for signing) says of them, DER.
struct SigningTrust {
  // False when the database is there but cannot be read now (another
  // program holds it locked, or NSS cannot open it): what it says is
  // unknown, which is no answer on a signer.
  bool readable = true;
  bridge::List<bridge::Bytes> issuers;     // trusted as issuers; a CA trusted for web servers only is not
  bridge::List<bridge::Bytes> known;       // neither trusted nor distrusted: links of a chain
  bridge::List<bridge::Bytes> distrusted;  // kept as a terminal record without trust ("p")
};

// What the user's database says of its certificates for signing; nothing in
// it when the database does not exist (it is not made here). While another
// operation of this process holds the database (a signing that waits for its
// PIN) this waits for it; nothing when `stop` is requested first. `reading`
// is called once the database is this call's, before NSS opens it.
std::optional<SigningTrust> nss_signing_issuers(const std::stop_token& stop,
                                                const std::function<void()>& reading = {});

}  // namespace folvane::certstore
