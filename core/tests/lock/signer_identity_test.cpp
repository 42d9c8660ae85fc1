// Who signed, and whether the user can rely on it: one-page PDFs signed by
// `openssl cms` with certificates of a small test PKI, read against the
// user's NSS database (made by certutil in a temporary HOME) the way an
// opened document is read, and each compared with pdfsig on that database.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <openssl/ts.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "lock/signature_list.h"
#include "pdfium_report.h"
#include "proef_pki.h"

namespace folvane::lock {
namespace {

namespace fs = std::filesystem;
namespace pki = test::pki;
namespace proef = test::proef;
using bridge::PdfSignerTrust;
using test::Octets;

using proef::ProefPki;
using proef::leaf;
using proef::run_checked;

// What goes into one signature: who signs, how the SignerInfo names the
// certificate, the certificates beside it, and a change to the container's
// octets after signing (outside what the signature covers).
struct Signing {
  const pki::Party* by = nullptr;
  bool key_id = false;
  std::vector<X509*> extra;
  std::function<void(Octets&)> alter;
  std::string options;  // further options of `openssl cms -sign`
  // Makes the container instead of `openssl cms`.
  std::function<Octets(const Octets& covered)> make;
};

// A one-page PDF signed over its byte range by `openssl cms -sign`.
Octets signed_pdf(const ProefPki& p, const Signing& s, const std::string& name) {
  test::SignatureFieldRecipe field;
  field.time = "D:20260105120000Z";
  field.sign = [&](const Octets& covered) {
    Octets container = s.make ? s.make(covered)
                              : proef::openssl_cms(p, *s.by, covered, name, s.extra,
                                                   (s.key_id ? "-keyid " : "") + s.options);
    if (s.alter) s.alter(container);
    return container;
  };
  return test::pdf_with_signature_fields({field});
}

// The two certificates' places in the container swapped so that `first`
// comes first (the certificate list is not covered by the signature).
void put_first(Octets& container, const pki::Bytes& first, const pki::Bytes& second) {
  const auto a = std::search(container.begin(), container.end(), first.begin(), first.end());
  const auto b = std::search(container.begin(), container.end(), second.begin(), second.end());
  ASSERT_NE(a, container.end());
  ASSERT_NE(b, container.end());
  if (a < b) return;
  ASSERT_EQ(b + static_cast<std::ptrdiff_t>(second.size()), a) << "the two certificates lie side by side";
  std::copy(first.begin(), first.end(), b);
  std::copy(second.begin(), second.end(), b + static_cast<std::ptrdiff_t>(first.size()));
}

struct Outcome {
  std::optional<std::string> signer;
  bool verified = false;
  PdfSignerTrust trust = PdfSignerTrust::checking;
  bridge::PdfSignatureCheck check = bridge::PdfSignatureCheck::unreadable;
  std::optional<std::string> date;
};

// The record as an opened document gets it, with the trust the user's
// database gives, read as the check after opening reads it.
Outcome read_back(const Octets& pdf) {
  const std::vector<RawSignature> raw = test::pdfium_report(pdf).signatures;
  if (raw.size() != 1) return {};
  const std::optional<SignerTrust> trust = SignerTrust::of_user();
  if (!trust) return {};
  const auto list = signature_list(raw, pdf);
  const std::vector<SignerCheck> checks = signer_checks(raw, list);
  return {list[0].signer, list[0].verified, checks[0].against(*trust), list[0].check, list[0].date};
}

// Every case of a signer, named by what its SignerInfo names and confirmed
// only for a chain to an issuer trusted for signing, at the signing time,
// with a key meant for signing. Where pdfsig finds the signature valid, the
// signer is confirmed exactly where pdfsig trusts the certificate.
TEST(SignerIdentity, NamedByItsSignerInfoAndConfirmedOnlyWhenReliable) {
  ProefPki p;
  const pki::Party jan = leaf("Jan de Vries", 100, p.root);
  const pki::Party jansen = leaf("Jan Jansen", 101, p.root);
  const pki::Party expired = leaf("Verlopen Ondertekenaar", 102, p.root, [](pki::CertRecipe& c) {
    c.not_before = "20190101000000Z";
    c.not_after = "20200101000000Z";
  });
  const pki::Party future = leaf("Toekomstige Ondertekenaar", 103, p.root, [](pki::CertRecipe& c) {
    c.not_before = "20360101000000Z";
    c.not_after = "20400101000000Z";
  });
  const pki::Party of_expired_ca = leaf("Ondertekenaar Verlopen CA", 104, p.expired_ca);
  const pki::Party encipher_only =
      leaf("Alleen Versleutelen", 105, p.root, [](pki::CertRecipe& c) { c.key_usage = "critical,keyEncipherment"; });
  const pki::Party web_server = leaf("www.example.org", 106, p.root, [](pki::CertRecipe& c) {
    c.key_usage = "critical,digitalSignature,keyEncipherment";
    c.extended_key_usage = "serverAuth";
  });
  const pki::Party of_web_ca = leaf("Ondertekenaar Web CA", 107, p.web_ca);
  const pki::Party of_not_a_ca = leaf("Ondertekenaar Geen CA", 108, p.not_a_ca);
  const pki::Party of_mail_ca = leaf("Ondertekenaar Mail CA", 109, p.mail_ca);
  const pki::Party mail_signer = leaf("Mail Ondertekenaar", 110, p.root, [](pki::CertRecipe& c) {
    c.extended_key_usage = "emailProtection";
  });
  // A forger's RSA-PSS certificate with Jan de Vries's issuer and serial
  // number, signed by the forger's own key.
  const pki::Party forger_pss = pki::make_party("RSA-PSS", [&](pki::CertRecipe& c) {
    c.subject = {pki::cn("x")};
    c.serial = 100;
    c.issuer = p.root.cert.get();
    c.key_usage = "critical,digitalSignature,nonRepudiation";
  });
  // A forger's self-signed certificate that claims Jan Jansen's key
  // identifier.
  const auto jansen_key_id = [&] {
    const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(jansen.cert.get());
    return pki::Bytes(ASN1_STRING_get0_data(id), ASN1_STRING_get0_data(id) + ASN1_STRING_length(id));
  }();
  const pki::Party forger_key_id = pki::make_party("RSA", [&](pki::CertRecipe& c) {
    c.subject = {pki::cn("Vervalser")};
    c.serial = 7;
    c.subject_key_id_raw = jansen_key_id;
    c.key_usage = "critical,digitalSignature,nonRepudiation";
  });

  const struct Case {
    const char* name;
    Signing signing;
    const char* signer;  // the name the record must give; null: see `forged`
    PdfSignerTrust trust;
    const char* forged = nullptr;  // the name that must never show as valid and confirmed
    // pdfsig finds the signature valid (it reads no signer named by key
    // identifier, and checks the forgery with another certificate).
    bool pdfsig_valid = true;
  } cases[] = {
      {"goed", {&jan, false, {p.root.cert.get()}}, "Jan de Vries", PdfSignerTrust::confirmed},
      {"sleutel-id", {&jan, true, {p.root.cert.get()}}, "Jan de Vries", PdfSignerTrust::confirmed, nullptr, false},
      {"vervalst-pss",
       {&forger_pss, false, {jan.cert.get()}},
       nullptr,
       PdfSignerTrust::untrustedIssuer,
       "Jan de Vries",
       false},
      {"vervalst-sleutel-id",
       {&forger_key_id, true, {jansen.cert.get()},
        [&](Octets& c) { put_first(c, jansen.der, forger_key_id.der); }},
       nullptr,
       PdfSignerTrust::untrustedIssuer,
       "Jan Jansen",
       false},
      {"verlopen", {&expired}, "Verlopen Ondertekenaar", PdfSignerTrust::expired},
      {"nog-niet-geldig", {&future}, "Toekomstige Ondertekenaar", PdfSignerTrust::notYetValid},
      {"verlopen-ca", {&of_expired_ca, false, {p.expired_ca.cert.get()}}, "Ondertekenaar Verlopen CA",
       PdfSignerTrust::issuerExpired},
      {"versleutelen", {&encipher_only}, "Alleen Versleutelen", PdfSignerTrust::notForSigning},
      {"webserver", {&web_server}, "www.example.org", PdfSignerTrust::notForSigning},
      {"web-ca", {&of_web_ca}, "Ondertekenaar Web CA", PdfSignerTrust::untrustedIssuer},
      {"geen-ca", {&of_not_a_ca, false, {p.not_a_ca.cert.get()}}, "Ondertekenaar Geen CA",
       PdfSignerTrust::untrustedIssuer},
      {"mail-ca", {&of_mail_ca}, "Ondertekenaar Mail CA", PdfSignerTrust::confirmed},
      {"e-mail", {&mail_signer}, "Mail Ondertekenaar", PdfSignerTrust::confirmed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Octets pdf = signed_pdf(p, c.signing, c.name);
    const Outcome got = read_back(pdf);
    if (c.signer != nullptr) {
      EXPECT_EQ(got.signer, std::optional<std::string>(c.signer));
      EXPECT_TRUE(got.verified);
      EXPECT_EQ(got.trust, c.trust) << static_cast<int>(got.trust);
    } else {
      // The forger's certificate is the one named, or the signature does not
      // verify; never the copied certificate's holder, confirmed.
      EXPECT_TRUE(got.signer != std::optional<std::string>(c.forged) || !got.verified) << got.signer.value_or("-");
      EXPECT_NE(got.trust, PdfSignerTrust::confirmed);
    }
    const proef::Pdfsig independent = proef::pdfsig(p, pdf, c.name);
    ASSERT_EQ(independent.signatures.size(), 1u) << independent.output;
    EXPECT_EQ(independent.signatures[0].valid, c.pdfsig_valid) << independent.output;
    if (independent.signatures[0].valid) {
      EXPECT_TRUE(got.verified);
      EXPECT_EQ(got.trust == PdfSignerTrust::confirmed, independent.signatures[0].trusted) << independent.output;
    }
  }
}

// A database that holds nothing trusted confirms nobody; without a database
// nobody is confirmed either, and the answer comes at once.
TEST(SignerIdentity, NothingTrustedConfirmsNobody) {
  ProefPki p;
  const pki::Party jan = leaf("Jan de Vries", 100, p.root);
  const Octets pdf = signed_pdf(p, {&jan, false, {p.root.cert.get()}}, "goed");
  EXPECT_EQ(read_back(pdf).trust, PdfSignerTrust::confirmed);
  run_checked("certutil -M -d '" + p.nss() + "' -n root -t ',,'");
  EXPECT_EQ(read_back(pdf).trust, PdfSignerTrust::untrustedIssuer);
  fs::remove_all(p.dir() / "home" / ".pki");
  EXPECT_EQ(read_back(pdf).trust, PdfSignerTrust::untrustedIssuer);
}


// A container like `openssl cms -sign` makes, in which the signer states
// `when` (UTCTime) as its signing time.
Octets claiming(const pki::Party& by, const Octets& covered, const char* when) {
  pki::Bio in(BIO_new_mem_buf(covered.data(), static_cast<int>(covered.size())));
  const unsigned flags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL;
  pki::Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  pki::check(cms != nullptr && CMS_set_detached(cms.get(), 1) == 1, "CMS_sign");
  CMS_SignerInfo* si = CMS_add1_signer(cms.get(), by.cert.get(), by.key.get(), EVP_sha256(), flags);
  std::unique_ptr<ASN1_TIME, pki::Freer<ASN1_TIME, ASN1_TIME_free>> time(ASN1_TIME_new());
  pki::check(si != nullptr && time && ASN1_TIME_set_string(time.get(), when) == 1 &&
                 CMS_signed_add1_attr_by_NID(si, NID_pkcs9_signingTime, time->type, time.get(), -1) == 1 &&
                 CMS_final(cms.get(), in.get(), nullptr, flags) == 1,
             "signing time");
  return pki::cms_der(cms.get());
}


long g_stamp_time = 0;
int stamp_time(TS_RESP_CTX*, void*, long* seconds, long* micros) {
  *seconds = g_stamp_time;
  *micros = 0;
  return 1;
}

// The container with an RFC 3161 time stamp over its signature value, as
// a time-stamping authority (`tsa`) gives it at `when` (seconds since 1970).
Octets timestamped(const Octets& container, const pki::Party& tsa, long when) {
  const unsigned char* p = container.data();
  pki::Cms cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(container.size())));
  pki::check(cms != nullptr, "container");
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0);
  const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
  unsigned char digest[32];
  SHA256(ASN1_STRING_get0_data(value), static_cast<std::size_t>(ASN1_STRING_length(value)), digest);

  std::unique_ptr<TS_REQ, pki::Freer<TS_REQ, TS_REQ_free>> request(TS_REQ_new());
  std::unique_ptr<TS_MSG_IMPRINT, pki::Freer<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free>> imprint(TS_MSG_IMPRINT_new());
  std::unique_ptr<X509_ALGOR, pki::Freer<X509_ALGOR, X509_ALGOR_free>> algorithm(X509_ALGOR_new());
  X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
  pki::check(TS_REQ_set_version(request.get(), 1) == 1 && TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) == 1 &&
                 TS_MSG_IMPRINT_set_msg(imprint.get(), digest, sizeof digest) == 1 &&
                 TS_REQ_set_msg_imprint(request.get(), imprint.get()) == 1 && TS_REQ_set_cert_req(request.get(), 1) == 1,
             "time stamp request");
  pki::Bio query(BIO_new(BIO_s_mem()));
  pki::check(i2d_TS_REQ_bio(query.get(), request.get()) == 1, "request DER");

  std::unique_ptr<TS_RESP_CTX, pki::Freer<TS_RESP_CTX, TS_RESP_CTX_free>> context(TS_RESP_CTX_new());
  std::unique_ptr<ASN1_OBJECT, pki::Freer<ASN1_OBJECT, ASN1_OBJECT_free>> policy(OBJ_txt2obj("1.3.6.1.4.1.99999.1", 1));
  g_stamp_time = when;
  pki::check(TS_RESP_CTX_set_signer_cert(context.get(), tsa.cert.get()) == 1 &&
                 TS_RESP_CTX_set_signer_key(context.get(), tsa.key.get()) == 1 &&
                 TS_RESP_CTX_set_def_policy(context.get(), policy.get()) == 1 &&
                 TS_RESP_CTX_add_md(context.get(), EVP_sha256()) == 1,
             "time-stamping authority");
  TS_RESP_CTX_set_time_cb(context.get(), stamp_time, nullptr);
  std::unique_ptr<TS_RESP, pki::Freer<TS_RESP, TS_RESP_free>> response(
      TS_RESP_create_response(context.get(), query.get()));
  pki::check(response && TS_RESP_get_token(response.get()) != nullptr, "time stamp");
  unsigned char* token = nullptr;
  const int token_size = i2d_PKCS7(TS_RESP_get_token(response.get()), &token);
  pki::check(token_size > 0 && CMS_unsigned_add1_attr_by_NID(si, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE,
                                                             token, token_size) == 1,
             "time stamp attribute");
  OPENSSL_free(token);
  return pki::cms_der(cms.get());
}

// Chains and times as the user's database judges them: certificates are
// checked now, whatever signing time the signer states; a chain may run
// through a CA that only the database holds, and ends at one it distrusts;
// an expired issuer is named as the issuer. Each verdict agrees with
// `certutil -V -u S` and with pdfsig on the same database.
TEST(SignerIdentity, ChainsAndTimesAsTheDatabaseJudgesThem) {
  ProefPki p;
  const pki::Party distrusted_ca = proef::ca("Gewantrouwde CA", 20, &p.root);
  p.trust("gewantrouwd", distrusted_ca, "p,p,p");
  const pki::Party database_ca = proef::ca("Database CA", 21, &p.root);
  p.trust("database-ca", database_ca, ",,");
  const pki::Party old_root = proef::ca("Verlopen Root CA", 22, nullptr, "20210101000000Z");
  p.trust("verlopen-root", old_root, "CT,C,C");

  const pki::Party jan = leaf("Jan de Vries", 200, p.root);
  const pki::Party expired = leaf("Verlopen Ondertekenaar", 201, p.root, [](pki::CertRecipe& c) {
    c.not_before = "20190101000000Z";
    c.not_after = "20200101000000Z";
  });
  const pki::Party of_distrusted = leaf("Ondertekenaar Gewantrouwde CA", 202, distrusted_ca);
  const pki::Party of_database_ca = leaf("Ondertekenaar Database CA", 203, database_ca);
  const pki::Party of_old_root = leaf("Ondertekenaar Verlopen Root", 204, old_root);

  const auto stamping = [](const char* name, long serial, const pki::Party* issuer) {
    return pki::make_party(
        "RSA",
        [&](pki::CertRecipe& c) {
          c.subject = {pki::cn(name)};
          c.serial = serial;
          c.key_usage = "critical,digitalSignature";
          c.extended_key_usage = "critical,timeStamping";
          c.not_before = "20180101000000Z";
          c.not_after = "20360101000000Z";
        },
        issuer);
  };
  const pki::Party tsa = stamping("Proef Tijdstempeldienst", 205, &p.root);
  const pki::Party own_tsa = stamping("Eigen Tijdstempeldienst", 206, nullptr);
  const long in_2019 = 1559390400;  // 2019-06-01 12:00 UTC
  const auto stamped_by = [&](const pki::Party& authority, const char* name) {
    return [&, name](const Octets& covered) {
      return timestamped(proef::openssl_cms(p, expired, covered, name), authority, in_2019);
    };
  };

  const struct Case {
    const char* name;
    Signing signing;
    PdfSignerTrust trust;
    const char* date = nullptr;  // part of the date shown
    // pdfsig and certutil read no time stamp: they judge only at the time
    // of checking.
    bool independent = true;
  } cases[] = {
      {"goed", {&jan}, PdfSignerTrust::confirmed},
      {"verlopen-met-eerdere-tijd",
       {&expired, false, {}, {}, "", [&](const Octets& covered) { return claiming(expired, covered, "190601120000Z"); }},
       PdfSignerTrust::expired,
       "01-06-2019"},
      {"gewantrouwde-tussen-ca", {&of_distrusted, false, {distrusted_ca.cert.get()}}, PdfSignerTrust::distrusted},
      {"tussen-ca-alleen-in-database", {&of_database_ca}, PdfSignerTrust::confirmed},
      {"onder-verlopen-root", {&of_old_root}, PdfSignerTrust::issuerExpired},
      // A time stamp from an authority the database trusts proves that the
      // signature existed while the certificate was valid.
      {"verlopen-met-tijdstempel",
       {&expired, false, {}, {}, "", stamped_by(tsa, "verlopen-met-tijdstempel")},
       PdfSignerTrust::confirmed,
       nullptr,
       false},
      {"verlopen-met-eigen-tijdstempel",
       {&expired, false, {}, {}, "", stamped_by(own_tsa, "verlopen-met-eigen-tijdstempel")},
       PdfSignerTrust::expired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Octets pdf = signed_pdf(p, c.signing, c.name);
    const Outcome got = read_back(pdf);
    EXPECT_EQ(got.check, bridge::PdfSignatureCheck::valid);
    EXPECT_EQ(got.trust, c.trust) << static_cast<int>(got.trust);
    if (c.date != nullptr) EXPECT_NE(got.date.value_or("").find(c.date), std::string::npos) << got.date.value_or("-");
    if (!c.independent) continue;
    std::string said;
    EXPECT_EQ(p.certutil_valid(*c.signing.by, c.name, said), c.trust == PdfSignerTrust::confirmed) << said;
    const proef::Pdfsig independent = proef::pdfsig(p, pdf, c.name);
    ASSERT_EQ(independent.signatures.size(), 1u) << independent.output;
    EXPECT_TRUE(independent.signatures[0].valid) << independent.output;
    EXPECT_EQ(independent.signatures[0].trusted, c.trust == PdfSignerTrust::confirmed) << independent.output;
  }
}

// Containers as CMS defines them: a signer without signed attributes
// signs the content's digest itself and verifies; a container with two
// signers is refused for that reason, not as changed.
TEST(SignerIdentity, ContainersAsCmsDefinesThem) {
  ProefPki p;
  const pki::Party jan = leaf("Jan de Vries", 300, p.root);
  const pki::Party piet = leaf("Piet Jansen", 301, p.root);
  const std::string second = "-signer '" + p.pem("piet", {piet.cert.get()}).string() + "' -inkey '" +
                             (p.dir() / "piet.key").string() + "'";
  test::signing::write_text(p.dir() / "piet.key", pki::key_pem(piet.key.get()));

  const struct Case {
    const char* name;
    std::string options;
    bridge::PdfSignatureCheck check;
  } cases[] = {
      {"zonder-attributen", "-noattr", bridge::PdfSignatureCheck::valid},
      {"twee-ondertekenaars", second, bridge::PdfSignatureCheck::severalSigners},
      {"twee-ondertekenaars-zonder-attributen", second + " -noattr", bridge::PdfSignatureCheck::severalSigners},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Signing signing{&jan};
    signing.options = c.options;
    const Octets pdf = signed_pdf(p, signing, c.name);
    const Outcome got = read_back(pdf);
    EXPECT_EQ(got.check, c.check) << static_cast<int>(got.check);
    if (c.check != bridge::PdfSignatureCheck::valid) continue;
    EXPECT_EQ(got.signer, std::optional<std::string>("Jan de Vries"));
    EXPECT_EQ(got.trust, PdfSignerTrust::confirmed);
    const proef::Pdfsig independent = proef::pdfsig(p, pdf, c.name);
    ASSERT_EQ(independent.signatures.size(), 1u) << independent.output;
    EXPECT_TRUE(independent.signatures[0].valid && independent.signatures[0].trusted) << independent.output;
  }
}

}  // namespace
}  // namespace folvane::lock
