/*
 * Finds a time stamp token among a signer's unsigned attributes and returns its time and
 * certificates once the token's own signature verifies, it has exactly one signer and its imprint
 * matches the signature value. A token that fails a step is passed over for the next one. Owned
 * handles free the OpenSSL objects on each return path, while pointers from get0 calls are
 * borrowed and last only as long as their owner.
 */
#include "lock/signature_timestamp.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "lock/certificate_der.h"
#include "util/freed_by.h"

namespace folvane::lock {
namespace {

using Cms = util::Owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using Bio = util::Owned<BIO, BIO_free_all>;
using TstInfo = util::Owned<TS_TST_INFO, TS_TST_INFO_free>;
void free_certs(STACK_OF(X509) * certs) { sk_X509_pop_free(certs, X509_free); }
using Certs = util::Owned<STACK_OF(X509), free_certs>;
// A list that does not own its certificates (CMS_get0_signers).
void free_list(STACK_OF(X509) * certs) { sk_X509_free(certs); }
using CertList = util::Owned<STACK_OF(X509), free_list>;

// The imprint is the digest, by its own algorithm, of the signature value.
bool imprint_matches(TS_TST_INFO* info, const ASN1_OCTET_STRING* signature) {
  TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info);
  if (imprint == nullptr || signature == nullptr) return false;
  const ASN1_OBJECT* algorithm = nullptr;
  X509_ALGOR_get0(&algorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
  const EVP_MD* md = algorithm ? EVP_get_digestbyobj(algorithm) : nullptr;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (md == nullptr || EVP_Digest(ASN1_STRING_get0_data(signature), static_cast<std::size_t>(ASN1_STRING_length(signature)),
                                  digest, &size, md, nullptr) != 1) {
    return false;
  }
  const ASN1_OCTET_STRING* message = TS_MSG_IMPRINT_get_msg(imprint);
  // The lengths are compared first, so memcmp never reads past the shorter of the two: a SHA-256
  // digest needs an imprint of 32 octets.
  return ASN1_STRING_length(message) == static_cast<int>(size) &&
         std::memcmp(ASN1_STRING_get0_data(message), digest, size) == 0;
}

std::optional<SignatureTimestamp> token_timestamp(const ASN1_STRING* token, const ASN1_OCTET_STRING* signature) {
  const unsigned char* p = ASN1_STRING_get0_data(token);
  Cms cms(d2i_CMS_ContentInfo(nullptr, &p, ASN1_STRING_length(token)));
  if (!cms || OBJ_obj2nid(CMS_get0_eContentType(cms.get())) != NID_id_smime_ct_TSTInfo) return std::nullopt;
  // The token's signature over its signed attributes and content, with the
  // certificate it carries; its chain is the trust check's.
  Bio content(BIO_new(BIO_s_mem()));
  if (!content || CMS_verify(cms.get(), nullptr, nullptr, nullptr, content.get(),
                             CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1) {
    return std::nullopt;
  }
  const unsigned char* data = nullptr;
  const long length = BIO_get_mem_data(content.get(), &data);
  TstInfo info(d2i_TS_TST_INFO(nullptr, &data, length));
  if (!info || !imprint_matches(info.get(), signature)) return std::nullopt;
  std::tm moment{};
  if (ASN1_TIME_to_tm(TS_TST_INFO_get_time(info.get()), &moment) != 1) return std::nullopt;
  // The signers are known only after CMS_verify has succeeded, so this cannot move up. With two or
  // more of them no single authority could be named.
  const CertList signers(CMS_get0_signers(cms.get()));
  if (!signers || sk_X509_num(signers.get()) != 1) return std::nullopt;
  SignatureTimestamp out;
  // timegm reads the fields as UTC, where mktime would apply the local zone: 1970-01-02 00:00:00
  // gives 86400.
  out.time = static_cast<std::int64_t>(timegm(&moment));
  X509* authority = sk_X509_value(signers.get(), 0);
  out.authority = certificate_der(authority);
  Certs carried(CMS_get1_certs(cms.get()));
  for (int i = 0; carried && i < sk_X509_num(carried.get()); ++i) {
    // CMS_get1_certs returns references to the same X509 objects, so comparing pointers is enough
    // to leave the authority out.
    if (sk_X509_value(carried.get(), i) != authority) out.others.push_back(certificate_der(sk_X509_value(carried.get(), i)));
  }
  return out;
}

}  // namespace

std::optional<SignatureTimestamp> signature_timestamp(CMS_SignerInfo* signer) {
  std::optional<SignatureTimestamp> out;
  const ASN1_OCTET_STRING* signature = CMS_SignerInfo_get0_signature(signer);
  // The search resumes after position `at`, with -1 for the start: if tokens are at 0 and 2 and
  // the first fails, the next call begins behind 0 and finds 2.
  for (int at = -1; !out;) {
    at = CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, at);
    if (at < 0) break;
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(signer, at), 0);
    if (value != nullptr && value->type == V_ASN1_SEQUENCE) out = token_timestamp(value->value.sequence, signature);
  }
  // Rejected tokens may leave entries in the thread's OpenSSL error queue, which a later caller
  // could take for its own failure.
  ERR_clear_error();
  return out;
}

}  // namespace folvane::lock
