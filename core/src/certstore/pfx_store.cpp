/*
 * Keeps imported PKCS#12 keys and certificates in process memory, and signs and builds chains with
 * them through OpenSSL. An import decodes the file, checks the password, splits off key and
 * certificates and appends them to one shared list, which the other operations search by id.
 * pfx_import locks that list itself, so it must not be called with lock_imports held; listing,
 * signing and chain building rely on the caller holding it. OpenSSL's error queue belongs to the
 * thread and is cleared around the work, so that a reported code stems from the current operation.
 */
#include "certstore/pfx_store.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <vector>

#include "certstore/certificate_id.h"
#include "certstore/store_texts.h"
#include "lock/certificate_der.h"
#include "util/freed_by.h"

namespace folvane::certstore {
namespace {

using Pkcs12 = util::Owned<PKCS12, PKCS12_free>;
using PKey = util::Owned<EVP_PKEY, EVP_PKEY_free>;
using Cert = util::Owned<X509, X509_free>;
using PKeyCtx = util::Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using Store = util::Owned<X509_STORE, X509_STORE_free>;
using StoreCtx = util::Owned<X509_STORE_CTX, X509_STORE_CTX_free>;
using Sig = util::Owned<ECDSA_SIG, ECDSA_SIG_free>;

// Frees the certificates along with the stack, in the one-argument form that Owned takes.
void free_certificates(STACK_OF(X509)* s) { sk_X509_pop_free(s, X509_free); }
using Certs = util::Owned<STACK_OF(X509), free_certificates>;

struct Imported {
  std::string id;
  bridge::Bytes der;
  Cert cert;
  PKey key;
  Certs others;  // the file's other certificates
};

struct Imports {
  std::mutex mutex;
  std::vector<Imported> entries;
};

// Entries are only ever appended, so an import lasts until the process ends.
Imports& imports() {
  static Imports list;
  return list;
}

// OpenSSL's default and legacy providers, loaded once for the process and
// unloaded at its end.
struct Providers {
  // Loading any provider explicitly stops OpenSSL from loading the default one by itself, so it is
  // loaded here beside the legacy one.
  OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");  // missing: only legacy files fail
  Providers() { ERR_clear_error(); }
  ~Providers() {
    if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
    if (standard != nullptr) OSSL_PROVIDER_unload(standard);
  }
};

void load_providers() { static const Providers providers; }

// The pointer is good only while the import lock is held, since an append may move the entries. A
// file imported twice has two entries with one id, and the first is found.
const Imported* find(const std::string& id) {
  for (const Imported& e : imports().entries) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

bool mac_verifies(PKCS12* p12, const std::string& password) {
  if (PKCS12_verify_mac(p12, password.c_str(), static_cast<int>(password.size())) == 1) return true;
  // An empty password may have been applied as no password at all.
  return password.empty() && PKCS12_verify_mac(p12, nullptr, 0) == 1;
}

}  // namespace

std::unique_lock<std::mutex> lock_imports() { return std::unique_lock(imports().mutex); }

engine::Result<KeyedCertificate> pfx_import(const bridge::Bytes& pfx, const std::string& password) {
  load_providers();
  ERR_clear_error();
  const unsigned char* p = pfx.data();
  // d2i_PKCS12 advances the pointer it is given, hence the separate p.
  Pkcs12 p12(d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size())));
  if (!p12) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    return pfx_unreadable(code);
  }
  if (PKCS12_mac_present(p12.get()) && !mac_verifies(p12.get(), password)) {
    ERR_clear_error();
    return store_error(kWrongPfxPassword);
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* others = nullptr;
  // An empty password becomes null when the zero-length check fails, matching the two readings
  // mac_verifies accepts; any other goes on unchanged.
  const char* pass = password.empty() && !PKCS12_verify_mac(p12.get(), "", 0) ? nullptr : password.c_str();
  if (PKCS12_parse(p12.get(), pass, &key, &cert, &others) != 1) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    // Without a MAC the password could not be checked beforehand, so the failure is put down to
    // it; after a verified MAC OpenSSL's code is reported instead.
    if (!PKCS12_mac_present(p12.get())) return store_error(kWrongPfxPassword);
    return pfx_unreadable(code);
  }
  ERR_clear_error();
  // Ownership passes here, before the check below: parsing can succeed with no key or no
  // certificate, and the early return then frees whatever was found.
  Imported entry{{}, {}, Cert(cert), PKey(key), Certs(others)};
  if (!entry.cert || !entry.key) return store_error(kNoKeyedCertificate);
  entry.der = lock::certificate_der(entry.cert.get());
  entry.id = certificate_id(entry.der);
  // Copied before the entry is moved away. The lock is taken only for the append, so decoding does
  // not hold up other callers.
  KeyedCertificate answer{entry.id, entry.der};
  auto lock = lock_imports();
  imports().entries.push_back(std::move(entry));
  return answer;
}

void add_imported_certificates(KeyedCertificates& list) {
  // Adds copies, which the caller may go on using after it drops the lock.
  for (const Imported& e : imports().entries) add_unless_listed(list, {e.id, e.der});
}

std::optional<engine::Result<bridge::Bytes>> pfx_sign(const std::string& id, const bridge::Bytes& data, bool is_ec) {
  const Imported* entry = find(id);
  if (entry == nullptr) return std::nullopt;
  ERR_clear_error();
  PKeyCtx ctx(EVP_PKEY_CTX_new(entry->key.get(), nullptr));
  bool ok = ctx && EVP_PKEY_sign_init(ctx.get()) == 1;
  if (ok && !is_ec) {
    // EVP_PKEY_sign does not hash: naming SHA-256 makes it wrap the data in a DigestInfo and
    // refuse data that is not 32 bytes long.
    ok = EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) == 1;
  }
  std::size_t length = 0;
  // With a null output this only asks for the largest size; the second call sets the real length,
  // which can be shorter for an EC signature in DER.
  ok = ok && EVP_PKEY_sign(ctx.get(), nullptr, &length, data.data(), data.size()) == 1;
  bridge::Bytes signature(length);
  ok = ok && EVP_PKEY_sign(ctx.get(), signature.data(), &length, data.data(), data.size()) == 1;
  if (ok) signature.resize(length);
  if (ok && is_ec) {
    // OpenSSL answers DER; the key layer hands over raw r followed by s.
    const unsigned char* p = signature.data();
    Sig sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(signature.size())));
    // Rounds the key size up to whole bytes: 256 bits give 32 and a 64-byte result, 521 bits give
    // 66 and 132. BN_bn2binpad fills with leading zeros, so s starts at half even when r is short.
    const int half = (EVP_PKEY_get_bits(entry->key.get()) + 7) / 8;
    bridge::Bytes raw(2 * static_cast<std::size_t>(half));
    ok = sig && half > 0 && BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), raw.data(), half) == half &&
         BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), raw.data() + half, half) == half;
    signature = std::move(raw);
  }
  if (!ok) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    return engine::Result<bridge::Bytes>(signing_failed(code));
  }
  return engine::Result<bridge::Bytes>(std::move(signature));
}

std::optional<bridge::List<bridge::Bytes>> pfx_chain(const std::string& id) {
  const Imported* entry = find(id);
  if (entry == nullptr) return std::nullopt;
  bridge::List<bridge::Bytes> chain;
  Store store(X509_STORE_new());
  // Declared after the store so that it is destroyed first, as it refers to the store.
  StoreCtx ctx(X509_STORE_CTX_new());
  if (store && ctx) {
    X509_STORE_set_default_paths(store.get());
    // The file's CA certificates count as anchors too, so the chain reaches
    // its root even when the system does not trust it; every other error is
    // passed over, since only the chain's members are wanted here.
    for (int i = 0; entry->others && i < sk_X509_num(entry->others.get()); ++i) {
      X509_STORE_add_cert(store.get(), sk_X509_value(entry->others.get(), i));
    }
    X509_STORE_set_verify_cb(store.get(), [](int, X509_STORE_CTX*) { return 1; });
    if (X509_STORE_CTX_init(ctx.get(), store.get(), entry->cert.get(), entry->others.get()) == 1) {
      X509_verify_cert(ctx.get());
      // Borrowed from the context, so it is not freed here.
      STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(ctx.get());
      for (int i = 0; built && i < sk_X509_num(built); ++i) {
        bridge::Bytes der = lock::certificate_der(sk_X509_value(built, i));
        // The leaf stays even when self-issued, so a self-signed certificate still yields a chain
        // of one.
        if (i == 0 || !is_self_issued(der)) chain.push_back(std::move(der));
      }
    }
  }
  ERR_clear_error();
  // If nothing could be built, the answer is the certificate alone, so a found id never gives an
  // empty chain.
  if (chain.empty()) chain.push_back(entry->der);
  return chain;
}

}  // namespace folvane::certstore
