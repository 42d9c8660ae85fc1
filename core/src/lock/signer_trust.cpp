/*
 * Decides whether a certificate leads to a trusted issuer, by having OpenSSL build and verify its
 * chain. The constructors fill a Store with anchors, with further certificates that can serve as
 * links, and with the DER of distrusted ones. Both check and vouches_for_timestamps parse the leaf
 * and pass it with that Store to chain_of, which reports how the chain came out without judging
 * it. The callers turn this into a verdict: distrust rules out a chain that verified, and the
 * purpose of the leaf's key is a separate condition.
 */
#include "lock/signer_trust.h"

#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <set>
#include <string_view>
#include <vector>

#include "lock/certificate_der.h"

namespace folvane::lock {
namespace {

using bridge::PdfSignerTrust;

struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
// Frees the stack but not the certificates in it, which chain_of merely lends to it;
// CertStackFree-style freeing would release them twice.
struct StackFree {
  void operator()(STACK_OF(X509) * p) const { sk_X509_free(p); }
};
struct ContextFree {
  void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
};
struct UsageFree {
  void operator()(EXTENDED_KEY_USAGE* p) const { EXTENDED_KEY_USAGE_free(p); }
};

// Null when the bytes are no certificate; callers skip it or refuse.
X509Ptr read_certificate(std::span<const std::uint8_t> der) {
  const unsigned char* p = der.data();
  return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// Extended key usages that name signing: e-mail protection, document
// signing (the IETF's and the one of Microsoft's document signers) and any
// purpose.
bool signing_usage(const ASN1_OBJECT* usage) {
  static const char* const kDocumentSigning[] = {"1.3.6.1.5.5.7.3.36", "1.3.6.1.4.1.311.10.3.12"};
  const int nid = OBJ_obj2nid(usage);
  if (nid == NID_email_protect || nid == NID_anyExtendedKeyUsage) return true;
  char text[80];
  // The final 1 asks for the dotted number even where OpenSSL has a name for the usage, so the
  // comparison does not depend on its name table. A number cut off at the buffer's end equals
  // neither entry.
  if (OBJ_obj2txt(text, sizeof text, usage, 1) <= 0) return false;
  for (const char* oid : kDocumentSigning) {
    if (std::string_view(text) == oid) return true;
  }
  return false;
}

// The key usage allows digitalSignature or nonRepudiation (no key usage
// allows everything), and an extended key usage, when present, names
// signing.
bool meant_for_signing(X509* signer) {
  // Without a key usage extension OpenSSL returns all bits set, so the mask lets that certificate
  // through.
  if ((X509_get_key_usage(signer) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) == 0) return false;
  int critical = 0;
  std::unique_ptr<EXTENDED_KEY_USAGE, UsageFree> usages(
      static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(signer, NID_ext_key_usage, &critical, nullptr)));
  if (!usages) return critical == -1;  // absent; -2 (several) or unreadable refuse
  for (int i = 0; i < sk_ASN1_OBJECT_num(usages.get()); ++i) {
    if (signing_usage(sk_ASN1_OBJECT_value(usages.get(), i))) return true;
  }
  return false;
}

}  // namespace

struct SignerTrust::Store {
  X509_STORE* store = X509_STORE_new();
  std::vector<X509Ptr> known;  // links of a chain, the distrusted ones too
  std::set<bridge::Bytes> distrusted;
  ~Store() { X509_STORE_free(store); }

  void add_issuers(const std::vector<bridge::Bytes>& issuers) {
    for (const bridge::Bytes& der : issuers) {
      // The store takes a reference of its own, so the local one may go at the end of the step. An
      // unreadable certificate is passed over.
      if (X509Ptr certificate = read_certificate(der)) X509_STORE_add_cert(store, certificate.get());
    }
  }
  // Certificates added here are offered as links and gain no trust from it; a chain still has to
  // end at one from add_issuers.
  void add_known(const std::vector<bridge::Bytes>& certificates) {
    for (const bridge::Bytes& der : certificates) {
      if (X509Ptr certificate = read_certificate(der)) known.push_back(std::move(certificate));
    }
  }
};

namespace {

// How the chain from a certificate to a trusted issuer came out.
struct Chain {
  bool built = false;
  // When the context cannot be set up, this stays X509_V_OK while built stays false, so check has
  // to look at built first.
  int error = X509_V_OK;
  int depth = 0;            // where the error lies: 0 the certificate itself
  bool distrusted = false;  // a certificate of the chain is one the database distrusts
};

// Also looks through the partial chain left by a failed verification. The match is on the exact
// DER bytes.
bool any_distrusted(X509_STORE_CTX* context, const std::set<bridge::Bytes>& distrusted) {
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context);
  for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
    const bridge::Bytes der = certificate_der(sk_X509_value(chain, i));
    if (!der.empty() && distrusted.count(der) > 0) return true;
  }
  return false;
}

}  // namespace

// Nothing here means that no records were obtained; a database that could not be read still gives
// an object, whose check answers unavailable.
std::optional<SignerTrust> SignerTrust::of_user(const std::stop_token& stop) {
  std::optional<certstore::SigningTrust> records = certstore::nss_signing_issuers(stop);
  if (!records) return std::nullopt;
  return SignerTrust(*records);
}

SignerTrust::SignerTrust(const std::vector<bridge::Bytes>& issuers) : store_(std::make_unique<Store>()) {
  if (store_->store != nullptr) store_->add_issuers(issuers);
}

SignerTrust::SignerTrust(const certstore::SigningTrust& records)
    : store_(std::make_unique<Store>()), readable_(records.readable) {
  if (store_->store == nullptr) return;
  store_->add_issuers(records.issuers);
  store_->add_known(records.known);
  // Distrusted certificates are offered as links too, so that a chain can run through one and be
  // recognised. Left out, such a chain could merely fail to build and be reported as an untrusted
  // issuer.
  store_->add_known(records.distrusted);
  store_->distrusted.insert(records.distrusted.begin(), records.distrusted.end());
}

// Defaulted here because the unique_ptr needs the complete Store to destroy it.
SignerTrust::SignerTrust(SignerTrust&&) noexcept = default;
SignerTrust::~SignerTrust() = default;

namespace {

// The chain of `leaf` at `moment` with `others` and the database's links.
Chain chain_of(X509_STORE* store, const std::vector<X509Ptr>& known, const std::set<bridge::Bytes>& distrusted,
               X509* leaf, const std::vector<bridge::Bytes>& others, std::int64_t moment) {
  Chain out;
  // Owns the parsed certificates while the stack and the context point at them. The context is
  // declared last and so is destroyed before the stack it uses.
  std::vector<X509Ptr> held;
  std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
  if (!untrusted) return out;
  for (const auto& der : others) {
    if (X509Ptr certificate = read_certificate(der)) {
      sk_X509_push(untrusted.get(), certificate.get());
      held.push_back(std::move(certificate));
    }
  }
  for (const X509Ptr& certificate : known) sk_X509_push(untrusted.get(), certificate.get());
  std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store, leaf, untrusted.get()) != 1) return out;
  // An issuer trusted in the user's database need not be a root. Every
  // certificate of the chain is checked at `moment`; every issuer must be
  // a CA (OpenSSL's chain checks refuse one that is not).
  X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN);
  // Without this OpenSSL would check validity at the current time, and a signature made before its
  // certificate ran out would count as expired.
  X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(context.get()), static_cast<time_t>(moment));
  out.built = X509_verify_cert(context.get()) == 1;
  out.error = X509_STORE_CTX_get_error(context.get());
  out.depth = X509_STORE_CTX_get_error_depth(context.get());
  // Read while the context still owns the chain, and whether or not it was built.
  out.distrusted = any_distrusted(context.get(), distrusted);
  ERR_clear_error();
  return out;
}

}  // namespace

PdfSignerTrust SignerTrust::check(std::span<const std::uint8_t> signer, const std::vector<bridge::Bytes>& others,
                                  std::int64_t moment) const {
  if (!readable_) return PdfSignerTrust::unavailable;
  if (!store_ || store_->store == nullptr) return PdfSignerTrust::untrustedIssuer;
  const X509Ptr leaf = read_certificate(signer);
  if (!leaf) return PdfSignerTrust::untrustedIssuer;
  const Chain chain = chain_of(store_->store, store_->known, store_->distrusted, leaf.get(), others, moment);
  // Asked before built, so distrust wins over success and over an expiry on the same chain.
  if (chain.distrusted) return PdfSignerTrust::distrusted;
  if (!chain.built) {
    // Depth counts from the leaf: for signer, intermediate, root, an expired intermediate has
    // depth 1 and gives issuerExpired, while depth 0 gives expired.
    const bool own = chain.depth == 0;
    if (chain.error == X509_V_ERR_CERT_HAS_EXPIRED) {
      return own ? PdfSignerTrust::expired : PdfSignerTrust::issuerExpired;
    }
    if (chain.error == X509_V_ERR_CERT_NOT_YET_VALID) {
      return own ? PdfSignerTrust::notYetValid : PdfSignerTrust::issuerNotYetValid;
    }
    return PdfSignerTrust::untrustedIssuer;
  }
  // Purpose is looked at last, so a signer with an unknown issuer is reported as untrustedIssuer
  // even if its key is not for signing.
  return meant_for_signing(leaf.get()) ? PdfSignerTrust::confirmed : PdfSignerTrust::notForSigning;
}

bool SignerTrust::vouches_for_timestamps(std::span<const std::uint8_t> authority,
                                         const std::vector<bridge::Bytes>& others, std::int64_t moment) const {
  if (!store_ || store_->store == nullptr) return false;
  const X509Ptr leaf = read_certificate(authority);
  // The flag has to be tested first: without an extended key usage OpenSSL returns all bits set,
  // and the time stamp test alone would let such a certificate pass. A usage naming just any
  // purpose does not set the time stamp bit.
  if (!leaf || (X509_get_extension_flags(leaf.get()) & EXFLAG_XKUSAGE) == 0 ||
      (X509_get_extended_key_usage(leaf.get()) & XKU_TIMESTAMP) == 0) {
    return false;
  }
  const Chain chain = chain_of(store_->store, store_->known, store_->distrusted, leaf.get(), others, moment);
  return chain.built && !chain.distrusted;
}

}  // namespace folvane::lock
