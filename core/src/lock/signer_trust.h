// Whether a signer's identity is confirmed: its certificate chains up to an
// issuer the user's NSS certificate database trusts for e-mail and signing
// (the trust flag mail programs and pdfsig read), no certificate on the way
// is one the database distrusts, every issuer is a CA, each certificate is
// valid at the time checked, and the signer's key is meant for signing. The
// chain may run through certificates the container carries and through
// those the database holds.
//
// The system's TLS list (/etc/ssl/certs, and p11-kit's store built from the
// same ca-certificates bundle on Debian) is not asked: it holds roots trusted
// for web servers and says nothing about signing, so a web server's
// certificate from a public CA would pass for a confirmed signer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "certstore/nss_store.h"
#include "folvane/bridge/records.h"

namespace folvane::lock {

class SignerTrust {
 public:
  // What the user's database says, read now; waits while another operation
  // holds the database (a signing that asks for its PIN). Nothing when
  // `stop` is requested before the database is free.
  static std::optional<SignerTrust> of_user(const std::stop_token& stop = {});
  // Exactly these issuers (DER).
  explicit SignerTrust(const std::vector<bridge::Bytes>& issuers);
  // The database's issuers as anchors, its other certificates as links of a
  // chain, and its distrusted ones ending any chain they are part of; or
  // that the database cannot be read now.
  explicit SignerTrust(const certstore::SigningTrust& records);
  SignerTrust(SignerTrust&&) noexcept;
  ~SignerTrust();

  // The verdict on `signer` (DER) at `moment` (seconds since 1970 UTC), with
  // `others` (the signature's other certificates) and the database's
  // certificates as the links between it and a trusted issuer. An expired
  // or not yet valid certificate is named by its place: the signer's own or
  // an issuer's. Never `checking`; `unavailable` for every signer when the
  // database could not be read.
  bridge::PdfSignerTrust check(std::span<const std::uint8_t> signer, const std::vector<bridge::Bytes>& others,
                               std::int64_t moment) const;

  // Whether a time-stamping authority's certificate (DER), meant for time
  // stamping, chains to a trusted issuer at `moment`.
  bool vouches_for_timestamps(std::span<const std::uint8_t> authority, const std::vector<bridge::Bytes>& others,
                              std::int64_t moment) const;

 private:
  struct Store;
  std::unique_ptr<Store> store_;
  bool readable_ = true;
};

}  // namespace folvane::lock
