/*
 * Decodes a signature's CMS container and copies out plain values, so that no OpenSSL object
 * outlives the call. Control runs from signer_certificate: the first SignerInfo gives its times,
 * then its certificate is matched, then the other certificates are collected. The times are read
 * before the match, so they are filled even when the container lacks the signer's certificate.
 */
#include "lock/signer_certificate.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

#include "der/der_reader.h"
#include "lock/certificate_der.h"
#include "sign/certificate.h"

namespace folvane::lock {
namespace {

struct CmsFree {
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
struct CertStackFree {
  void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};

// The display text of the subject as OpenSSL read it, whatever the key;
// empty for a subject without attributes.
std::optional<std::string> subject_text(X509* certificate) {
  unsigned char* out = nullptr;
  // With a null out, OpenSSL allocates the buffer, which is freed here once copied. The encoding
  // is a whole SEQUENCE, so its tag and length are taken off before the text is made.
  const int n = i2d_X509_NAME(X509_get_subject_name(certificate), &out);
  if (n <= 0) return std::nullopt;
  const bridge::Bytes name(out, out + n);
  OPENSSL_free(out);
  const auto element = der::der_read_element(name);
  if (!element) return std::nullopt;
  return sign::certificate_name_text(element->content);
}

std::optional<std::int64_t> signing_time_of(CMS_SignerInfo* si) {
  const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
  if (at < 0) return std::nullopt;
  const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, at), 0);
  if (value == nullptr || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)) {
    return std::nullopt;
  }
  std::tm moment{};
  if (ASN1_TIME_to_tm(reinterpret_cast<const ASN1_TIME*>(value->value.asn1_string), &moment) != 1) return std::nullopt;
  // timegm reads the fields as UTC: 700101000100Z gives 60 in whatever zone the process runs.
  return static_cast<std::int64_t>(timegm(&moment));
}

}  // namespace

SignerCertificate signer_certificate(std::span<const std::uint8_t> contents) {
  SignerCertificate out;
  const unsigned char* p = contents.data();
  std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(contents.size())));
  STACK_OF(CMS_SignerInfo)* signers =
      cms && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_signed ? CMS_get0_SignerInfos(cms.get()) : nullptr;
  if (signers == nullptr || sk_CMS_SignerInfo_num(signers) < 1) {
    ERR_clear_error();
    return out;
  }
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, 0);
  out.signing_time = signing_time_of(si);
  out.timestamp = signature_timestamp(si);
  // The same search the signature check makes: the first of the carried
  // certificates that matches the SignerInfo's identifier.
  CMS_set1_signers_certs(cms.get(), nullptr, 0);
  // Borrowed from the container and never freed here.
  X509* signer = nullptr;
  CMS_SignerInfo_get0_algs(si, nullptr, &signer, nullptr, nullptr);
  std::unique_ptr<STACK_OF(X509), CertStackFree> carried(CMS_get1_certs(cms.get()));
  if (signer != nullptr) {
    out.name = subject_text(signer);
    out.certificate = certificate_der(signer);
  }
  for (int i = 0; carried && i < sk_X509_num(carried.get()); ++i) {
    X509* certificate = sk_X509_value(carried.get(), i);
    // Comparing pointers works because the match and the list refer to the same X509 objects.
    if (certificate != signer) out.others.push_back(certificate_der(certificate));
  }
  ERR_clear_error();
  return out;
}

}  // namespace folvane::lock
