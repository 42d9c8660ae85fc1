#include "lock/signer_trust.h"

#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <string_view>


namespace folvane::lock {
namespace {

using bridge::PdfSignerTrust;

struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
struct StackFree {
  void operator()(STACK_OF(X509) * p) const { sk_X509_free(p); }
};
struct ContextFree {
  void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
};
struct UsageFree {
  void operator()(EXTENDED_KEY_USAGE* p) const { EXTENDED_KEY_USAGE_free(p); }
};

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
  ~Store() { X509_STORE_free(store); }
};

std::optional<SignerTrust> SignerTrust::of_user(const std::stop_token& stop) {
  const std::optional<certstore::SigningTrust> database = certstore::nss_signing_issuers(stop);
  if (!database) return std::nullopt;
  return SignerTrust(*database);
}

SignerTrust::SignerTrust(const std::vector<bridge::Bytes>& issuers) : store_(std::make_unique<Store>()) {
  if (store_->store == nullptr) return;
  for (const bridge::Bytes& der : issuers) {
    if (X509Ptr certificate = read_certificate(der)) X509_STORE_add_cert(store_->store, certificate.get());
  }
}

SignerTrust::SignerTrust(const certstore::SigningTrust& database) : SignerTrust(database.issuers) {
  readable_ = database.readable;
}

SignerTrust::SignerTrust(SignerTrust&&) noexcept = default;
SignerTrust::~SignerTrust() = default;

PdfSignerTrust SignerTrust::check(std::span<const std::uint8_t> signer, const std::vector<bridge::Bytes>& others,
                                  std::int64_t moment) const {
  if (!readable_) return PdfSignerTrust::unavailable;
  if (!store_ || store_->store == nullptr) return PdfSignerTrust::untrustedIssuer;
  const X509Ptr leaf = read_certificate(signer);
  if (!leaf) return PdfSignerTrust::untrustedIssuer;
  std::vector<X509Ptr> held;
  std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
  if (!untrusted) return PdfSignerTrust::untrustedIssuer;
  for (const auto& der : others) {
    if (X509Ptr certificate = read_certificate(der)) {
      sk_X509_push(untrusted.get(), certificate.get());
      held.push_back(std::move(certificate));
    }
  }
  std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store_->store, leaf.get(), untrusted.get()) != 1) {
    return PdfSignerTrust::untrustedIssuer;
  }
  // An issuer trusted in the user's database need not be a root. Every
  // certificate of the chain is checked at the signing time; every issuer
  // must be a CA (OpenSSL's chain checks refuse one that is not).
  X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN);
  X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(context.get()), static_cast<time_t>(moment));
  const bool chained = X509_verify_cert(context.get()) == 1;
  const int error = X509_STORE_CTX_get_error(context.get());
  ERR_clear_error();
  if (!chained) {
    if (error == X509_V_ERR_CERT_HAS_EXPIRED) return PdfSignerTrust::expired;
    if (error == X509_V_ERR_CERT_NOT_YET_VALID) return PdfSignerTrust::notYetValid;
    return PdfSignerTrust::untrustedIssuer;
  }
  return meant_for_signing(leaf.get()) ? PdfSignerTrust::confirmed : PdfSignerTrust::notForSigning;
}

}  // namespace folvane::lock
