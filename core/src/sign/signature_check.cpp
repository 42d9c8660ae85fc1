#include "sign/signature_check.h"

#include <openssl/cms.h>
#include <openssl/err.h>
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

}  // namespace

bool signature_verifies(std::span<const std::uint8_t> container, std::span<const std::uint8_t> signer_certificate,
                        std::span<const std::uint8_t> document_digest) {
  const unsigned char* p = container.data();
  std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(container.size())));
  const unsigned char* q = signer_certificate.data();
  std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &q, static_cast<long>(signer_certificate.size())));
  bool ok = false;
  if (cms && cert) {
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    CMS_SignerInfo* si = (signers && sk_CMS_SignerInfo_num(signers) == 1) ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
    if (si && CMS_SignerInfo_cert_cmp(si, cert.get()) == 0) {
      CMS_SignerInfo_set1_signer_cert(si, cert.get());
      const ASN1_OCTET_STRING* digest = static_cast<const ASN1_OCTET_STRING*>(
          CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
      if (CMS_SignerInfo_verify(si) == 1 && digest != nullptr) {
        ok = !document_digest.empty() && ASN1_STRING_length(digest) == static_cast<int>(document_digest.size()) &&
             std::memcmp(ASN1_STRING_get0_data(digest), document_digest.data(), document_digest.size()) == 0;
      }
    }
  }
  ERR_clear_error();  // nothing of a refusal stays queued on this worker
  return ok;
}

}  // namespace folvane::sign
