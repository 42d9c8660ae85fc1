#include "sign/signature_check.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

namespace folvane::sign {
namespace {

struct CmsFree {
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;

Cms read_container(std::span<const std::uint8_t> container) {
  const unsigned char* p = container.data();
  return Cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(container.size())));
}

// The container's one signer; nothing when it has none or several.
CMS_SignerInfo* only_signer(CMS_ContentInfo* cms) {
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed) return nullptr;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
  return (signers && sk_CMS_SignerInfo_num(signers) == 1) ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
}

// The signer's signature over its signed attributes verifies with the key
// of the certificate set on it, and its messageDigest equals `digest`.
bool signer_verifies(CMS_SignerInfo* si, std::span<const std::uint8_t> digest) {
  const ASN1_OCTET_STRING* signed_digest = static_cast<const ASN1_OCTET_STRING*>(
      CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
  if (signed_digest == nullptr || CMS_SignerInfo_verify(si) != 1) return false;
  return !digest.empty() && ASN1_STRING_length(signed_digest) == static_cast<int>(digest.size()) &&
         std::memcmp(ASN1_STRING_get0_data(signed_digest), digest.data(), digest.size()) == 0;
}

}  // namespace

bool signature_verifies(std::span<const std::uint8_t> container, std::span<const std::uint8_t> signer_certificate,
                        std::span<const std::uint8_t> document_digest) {
  Cms cms = read_container(container);
  const unsigned char* q = signer_certificate.data();
  std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &q, static_cast<long>(signer_certificate.size())));
  bool ok = false;
  if (CMS_SignerInfo* si = only_signer(cms.get()); si && cert && CMS_SignerInfo_cert_cmp(si, cert.get()) == 0) {
    CMS_SignerInfo_set1_signer_cert(si, cert.get());
    ok = signer_verifies(si, document_digest);
  }
  ERR_clear_error();  // nothing of a refusal stays queued on this worker
  return ok;
}

bool signature_verifies_over(std::span<const std::uint8_t> container,
                             const std::vector<std::span<const std::uint8_t>>& signed_parts) {
  Cms cms = read_container(container);
  bool ok = false;
  CMS_SignerInfo* si = only_signer(cms.get());
  // The signer's certificate among those the container carries (by issuer
  // and serial or by key identifier).
  if (si && CMS_set1_signers_certs(cms.get(), nullptr, 0) == 1) {
    X509* signer = nullptr;
    X509_ALGOR* digest_algorithm = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, &signer, &digest_algorithm, nullptr);
    const ASN1_OBJECT* digest_oid = nullptr;
    if (digest_algorithm) X509_ALGOR_get0(&digest_oid, nullptr, nullptr, digest_algorithm);
    const EVP_MD* md = digest_oid ? EVP_get_digestbyobj(digest_oid) : nullptr;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    bool hashed = signer && md && ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1;
    for (const auto& part : signed_parts) {
      hashed = hashed && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
    }
    hashed = hashed && EVP_DigestFinal_ex(ctx.get(), digest, &digest_size) == 1;
    ok = hashed && signer_verifies(si, std::span<const std::uint8_t>(digest, digest_size));
  }
  ERR_clear_error();
  return ok;
}

}  // namespace folvane::sign
