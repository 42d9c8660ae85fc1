/*
 * Verifies CMS signature containers with OpenSSL, in two ways. One answers yes or no for a
 * container with a given certificate and an already computed document digest. The other finds the
 * signer's certificate inside the container, hashes the signed parts itself and answers a graded
 * result that separates changed content from a bad signature where it can. The public functions
 * parse the container, hand it to the internal checks and clear OpenSSL's error queue before
 * returning.
 */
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
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using bridge::PdfSignatureCheck;

Cms read_container(std::span<const std::uint8_t> container) {
  // The d2i call advances the pointer it is given, hence the local copy. It reads one element and
  // does not look at octets after it; on malformed input the result is null, which the checks that
  // receive it test for.
  const unsigned char* p = container.data();
  return Cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(container.size())));
}

// The container's one signer; nothing when it has none or several.
CMS_SignerInfo* only_signer(CMS_ContentInfo* cms) {
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed) return nullptr;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
  return (signers && sk_CMS_SignerInfo_num(signers) == 1) ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
}

// The length is compared first, so `memcmp` never reads past the shorter value.
bool same(const ASN1_OCTET_STRING* value, std::span<const std::uint8_t> digest) {
  return ASN1_STRING_length(value) == static_cast<int>(digest.size()) &&
         std::memcmp(ASN1_STRING_get0_data(value), digest.data(), digest.size()) == 0;
}

// The signer's signature over its signed attributes verifies with the key
// of the certificate set on it, and its messageDigest equals `digest`.
bool signer_verifies(CMS_SignerInfo* si, std::span<const std::uint8_t> digest) {
  // The position -3 makes OpenSSL answer null unless the attribute occurs exactly once with
  // exactly one value, so an ambiguous messageDigest is refused.
  const ASN1_OCTET_STRING* signed_digest = static_cast<const ASN1_OCTET_STRING*>(
      CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
  // This call covers only the signature over the attributes. The comparison with `digest` below is
  // what ties those attributes to the document, so both are needed.
  if (signed_digest == nullptr || CMS_SignerInfo_verify(si) != 1) return false;
  return !digest.empty() && same(signed_digest, digest);
}

// The digest of `parts` in order by `md`; empty when it cannot be taken.
std::vector<std::uint8_t> digest_of(const EVP_MD* md, const std::vector<std::span<const std::uint8_t>>& parts) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  bool hashed = ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1;
  // Once a step fails, `hashed` stays false and the remaining parts are skipped. The parts are fed
  // as one stream, so the split between them does not affect the digest.
  for (const auto& part : parts) hashed = hashed && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
  hashed = hashed && EVP_DigestFinal_ex(ctx.get(), digest, &size) == 1;
  return hashed ? std::vector<std::uint8_t>(digest, digest + size) : std::vector<std::uint8_t>{};
}

// A signer without signed attributes signs the content's digest itself
// (RFC 5652, 5.4). An RSA signature gives back the digest it was made over,
// which tells a change of the content from a signature that is no good.
PdfSignatureCheck check_digest_signature(CMS_SignerInfo* si, X509* signer, const EVP_MD* md,
                                         const std::vector<std::uint8_t>& digest) {
  EVP_PKEY* key = X509_get0_pubkey(signer);
  ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
  if (key == nullptr || value == nullptr) return PdfSignatureCheck::badSignature;
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key, nullptr));
  const unsigned char* sig = ASN1_STRING_get0_data(value);
  const auto sig_size = static_cast<std::size_t>(ASN1_STRING_length(value));
  if (EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) {
    unsigned char signed_digest[EVP_MAX_MD_SIZE];
    std::size_t size = sizeof signed_digest;
    // With the digest algorithm set, OpenSSL checks the algorithm named inside the recovered value
    // and strips that wrapping, leaving the bare digest to compare.
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1 ||
        EVP_PKEY_verify_recover(ctx.get(), signed_digest, &size, sig, sig_size) != 1) {
      return PdfSignatureCheck::badSignature;
    }
    // Recovery succeeded, so the key did make this signature; a differing digest therefore means
    // the content is not what was signed.
    const bool equal = size == digest.size() && std::memcmp(signed_digest, digest.data(), size) == 0;
    return equal ? PdfSignatureCheck::valid : PdfSignatureCheck::changed;
  }
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) return PdfSignatureCheck::unsupported;
  if (!ctx || EVP_PKEY_verify_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1) {
    return PdfSignatureCheck::unsupported;
  }
  // ECDSA gives no digest back, so changed content cannot be told from a bad signature here and
  // both answer `badSignature`.
  return EVP_PKEY_verify(ctx.get(), sig, sig_size, digest.data(), digest.size()) == 1
             ? PdfSignatureCheck::valid
             : PdfSignatureCheck::badSignature;
}

PdfSignatureCheck container_check(CMS_ContentInfo* cms, const std::vector<std::span<const std::uint8_t>>& parts) {
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed) return PdfSignatureCheck::unreadable;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
  const int count = signers ? sk_CMS_SignerInfo_num(signers) : 0;
  if (count < 1) return PdfSignatureCheck::unreadable;
  if (count > 1) return PdfSignatureCheck::severalSigners;
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, 0);
  // The signer's certificate among those the container carries (by issuer
  // and serial or by key identifier).
  X509* signer = nullptr;
  X509_ALGOR* digest_algorithm = nullptr;
  // With no extra certificates and no flags, only those inside the container are searched. A
  // negative answer is an error; a signer without a match shows up as the null `signer` below.
  if (CMS_set1_signers_certs(cms, nullptr, 0) < 0) return PdfSignatureCheck::noCertificate;
  // `signer` and `digest_algorithm` are borrowed from the container and must not be freed here.
  CMS_SignerInfo_get0_algs(si, nullptr, &signer, &digest_algorithm, nullptr);
  if (signer == nullptr) return PdfSignatureCheck::noCertificate;
  const ASN1_OBJECT* digest_oid = nullptr;
  if (digest_algorithm) X509_ALGOR_get0(&digest_oid, nullptr, nullptr, digest_algorithm);
  const EVP_MD* md = digest_oid ? EVP_get_digestbyobj(digest_oid) : nullptr;
  // The document is hashed with the algorithm the signer names. An unknown algorithm and a failed
  // hash both leave the digest empty and end as `unsupported`.
  const std::vector<std::uint8_t> digest = md ? digest_of(md, parts) : std::vector<std::uint8_t>{};
  if (digest.empty()) return PdfSignatureCheck::unsupported;
  if (CMS_signed_get_attr_count(si) <= 0) return check_digest_signature(si, signer, md, digest);
  const auto* signed_digest = static_cast<const ASN1_OCTET_STRING*>(
      CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
  if (signed_digest == nullptr) return PdfSignatureCheck::unreadable;
  // The signature is judged before the digests are compared, because a messageDigest means nothing
  // until the attributes holding it are proven. A container with both faults thus answers
  // `badSignature`, and `changed` implies a good signature over other content.
  if (CMS_SignerInfo_verify(si) != 1) return PdfSignatureCheck::badSignature;
  return same(signed_digest, digest) ? PdfSignatureCheck::valid : PdfSignatureCheck::changed;
}

// The content a container carries inside it; empty when it carries none.
std::span<const std::uint8_t> carried_content(CMS_ContentInfo* cms) {
  // The span points into the container's own memory, so it is valid only while `cms` lives.
  ASN1_OCTET_STRING** content = cms ? CMS_get0_content(cms) : nullptr;
  if (content == nullptr || *content == nullptr) return {};
  return {ASN1_STRING_get0_data(*content), static_cast<std::size_t>(ASN1_STRING_length(*content))};
}

// Handles containers that carry the document's SHA-1 digest as their content, which needs two
// links: the signature must cover the carried content, and that content must equal the SHA-1 of
// the parts. Without carried content the parts are checked directly.
PdfSignatureCheck sha1_container_check(CMS_ContentInfo* cms, const std::vector<std::span<const std::uint8_t>>& parts) {
  const std::span<const std::uint8_t> carried = carried_content(cms);
  if (carried.empty()) return container_check(cms, parts);
  const std::vector<std::uint8_t> digest = digest_of(EVP_sha1(), parts);
  if (digest.empty()) return PdfSignatureCheck::unsupported;
  const PdfSignatureCheck over_content = container_check(cms, {carried});
  const bool same_digest = carried.size() == digest.size() && std::memcmp(carried.data(), digest.data(), digest.size()) == 0;
  // Only a valid result is turned into `changed`; any other verdict on the carried content is
  // passed on as it is. A valid signature over 20 octets that differ from the document's SHA-1
  // therefore answers `changed`.
  if (over_content == PdfSignatureCheck::valid && !same_digest) return PdfSignatureCheck::changed;
  return over_content;
}

}  // namespace

bool signature_verifies(std::span<const std::uint8_t> container, std::span<const std::uint8_t> signer_certificate,
                        std::span<const std::uint8_t> document_digest) {
  Cms cms = read_container(container);
  const unsigned char* q = signer_certificate.data();
  std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &q, static_cast<long>(signer_certificate.size())));
  bool ok = false;
  // The comparison matches only the identifier in the signer info, not the key; `signer_verifies`
  // then proves the key. A null or unmatched certificate leaves `ok` false.
  if (CMS_SignerInfo* si = only_signer(cms.get()); si && cert && CMS_SignerInfo_cert_cmp(si, cert.get()) == 0) {
    // OpenSSL takes its own reference here, so `cert` still releases the one it holds.
    CMS_SignerInfo_set1_signer_cert(si, cert.get());
    ok = signer_verifies(si, document_digest);
  }
  ERR_clear_error();  // nothing of a refusal stays queued on this worker
  return ok;
}

PdfSignatureCheck check_container(std::span<const std::uint8_t> container,
                                  const std::vector<std::span<const std::uint8_t>>& signed_parts) {
  // The temporary container lives until the end of this full expression, which covers the whole
  // check; the result is a plain value that outlasts it.
  const PdfSignatureCheck out = container_check(read_container(container).get(), signed_parts);
  ERR_clear_error();
  return out;
}

PdfSignatureCheck check_sha1_container(std::span<const std::uint8_t> container,
                                       const std::vector<std::span<const std::uint8_t>>& signed_parts) {
  const PdfSignatureCheck out = sha1_container_check(read_container(container).get(), signed_parts);
  ERR_clear_error();
  return out;
}

}  // namespace folvane::sign
