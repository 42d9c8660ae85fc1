#include "lock/signer_trust.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "certstore/nss_store.h"

namespace folvane::lock {
namespace {

constexpr const char* kSystemIssuers = "/etc/ssl/certs";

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

X509Ptr read_certificate(std::span<const std::uint8_t> der) {
  const unsigned char* p = der.data();
  return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

}  // namespace

struct SignerTrust::Store {
  X509_STORE* store = X509_STORE_new();
  ~Store() { X509_STORE_free(store); }
};

SignerTrust SignerTrust::of_user() { return SignerTrust(certstore::nss_trusted_issuers(), kSystemIssuers); }

SignerTrust::SignerTrust(const std::vector<bridge::Bytes>& issuers, const std::string& folder)
    : store_(std::make_unique<Store>()) {
  if (store_->store == nullptr) return;
  for (const bridge::Bytes& der : issuers) {
    if (X509Ptr certificate = read_certificate(der)) X509_STORE_add_cert(store_->store, certificate.get());
  }
  if (!folder.empty()) X509_STORE_load_path(store_->store, folder.c_str());
}

SignerTrust::SignerTrust(SignerTrust&&) noexcept = default;
SignerTrust::~SignerTrust() = default;

bool SignerTrust::trusts(std::span<const std::uint8_t> signer,
                         const std::vector<std::span<const std::uint8_t>>& others) const {
  if (!store_ || store_->store == nullptr) return false;
  const X509Ptr leaf = read_certificate(signer);
  if (!leaf) return false;
  std::vector<X509Ptr> held;
  std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
  if (!untrusted) return false;
  for (const auto& der : others) {
    if (X509Ptr certificate = read_certificate(der)) {
      sk_X509_push(untrusted.get(), certificate.get());
      held.push_back(std::move(certificate));
    }
  }
  std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store_->store, leaf.get(), untrusted.get()) != 1) return false;
  // An issuer trusted in the user's database need not be a root.
  X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
  return X509_verify_cert(context.get()) == 1;
}

}  // namespace folvane::lock
