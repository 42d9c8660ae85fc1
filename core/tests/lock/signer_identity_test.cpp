// Who signed, and whether the user can rely on it: one-page PDFs signed by
// `openssl cms` with certificates of a small test PKI, read against the
// user's NSS database (made by certutil in a temporary HOME) the way an
// opened document is read, and each compared with pdfsig on that database.
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "fixtures/pki.h"
#include "fixtures/signing_pki.h"
#include "fixtures/tool_run.h"
#include "lock/signature_list.h"
#include "pdf_fixtures.h"
#include "pdfium_report.h"

namespace folvane::lock {
namespace {

namespace fs = std::filesystem;
namespace pki = test::pki;
using bridge::PdfSignerTrust;
using test::Octets;

std::string key_pem(EVP_PKEY* key) {
  pki::Bio bio(BIO_new(BIO_s_mem()));
  pki::check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

std::string run_checked(const std::string& command) {
  const test::ToolResult r = test::run_tool(command);
  pki::check(r.status == 0, (command + ": " + r.output).c_str());
  return r.output;
}

pki::Party ca(const std::string& name, long serial, const pki::Party* issuer = nullptr,
              const std::string& not_after = "20360101000000Z", const std::string& not_before = "20180101000000Z",
              const std::string& constraints = "critical,CA:TRUE") {
  return pki::make_party(
      "RSA",
      [&](pki::CertRecipe& c) {
        c.subject = {pki::cn(name), pki::org("Folvane Proef")};
        c.basic_constraints = constraints;
        c.key_usage = "critical,keyCertSign,cRLSign,digitalSignature";
        c.subject_key_id = true;
        c.serial = serial;
        c.not_before = not_before;
        c.not_after = not_after;
      },
      issuer);
}

// The test PKI and a temporary HOME whose NSS database trusts its CAs:
// "Proef Root CA" for everything, "Web CA" for web servers only, "Mail CA"
// for e-mail only.
class ProefPki {
 public:
  ProefPki() {
    dir_ = pki::scratch_folder();
    fs::create_directories(dir_ / "home" / ".pki" / "nssdb");
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    root = ca("Proef Root CA", 1);
    web_ca = ca("Web CA", 2);
    mail_ca = ca("Mail CA", 3);
    expired_ca = ca("Verlopen CA", 4, &root, "20210101000000Z");
    not_a_ca = ca("Geen CA", 5, &root, "20360101000000Z", "20180101000000Z", "critical,CA:FALSE");
    run_checked("certutil -N -d '" + nss() + "' --empty-password");
    trust("root", root, "CT,C,C");
    trust("web", web_ca, "C,,");
    trust("mail", mail_ca, ",C,");
  }

  std::string nss() const { return "sql:" + (dir_ / "home" / ".pki" / "nssdb").string(); }
  const fs::path& dir() const { return dir_; }

  fs::path pem(const std::string& name, const std::vector<X509*>& certificates) const {
    std::string text;
    for (X509* c : certificates) text += test::signing::pem_of(c);
    const fs::path file = dir_ / (name + ".pem");
    test::signing::write_text(file, text);
    return file;
  }

  pki::Party root, web_ca, mail_ca, expired_ca, not_a_ca;

 private:
  void trust(const std::string& nick, const pki::Party& party, const std::string& flags) {
    run_checked("certutil -A -d '" + nss() + "' -n '" + nick + "' -t '" + flags + "' -a -i '" +
                pem(nick, {party.cert.get()}).string() + "'");
  }

  fs::path dir_;
};

pki::Party leaf(const std::string& name, long serial, const pki::Party& issuer,
                const std::function<void(pki::CertRecipe&)>& adjust = {}) {
  return pki::make_party(
      "RSA",
      [&](pki::CertRecipe& c) {
        c.subject = {pki::cn(name), pki::org("Folvane Proef")};
        c.key_usage = "critical,digitalSignature,nonRepudiation";
        c.subject_key_id = true;
        c.serial = serial;
        if (adjust) adjust(c);
      },
      &issuer);
}

// What goes into one signature: who signs, how the SignerInfo names the
// certificate, the certificates beside it, and a change to the container's
// octets after signing (outside what the signature covers).
struct Signing {
  const pki::Party* by = nullptr;
  bool key_id = false;
  std::vector<X509*> extra;
  std::function<void(Octets&)> alter;
};

// A one-page PDF signed over its byte range by `openssl cms -sign`.
Octets signed_pdf(const ProefPki& p, const Signing& s, const std::string& name) {
  test::SignatureFieldRecipe field;
  field.time = "D:20260105120000Z";
  field.sign = [&](const Octets& covered) {
    const fs::path dir = p.dir() / name;
    fs::create_directories(dir);
    pki::write_file(dir / "covered.bin", covered);
    test::signing::write_text(dir / "key.pem", key_pem(s.by->key.get()));
    std::string command = "openssl cms -sign -binary -md sha256 -outform DER -nosmimecap -in '" +
                          (dir / "covered.bin").string() + "' -signer '" +
                          p.pem(name + "-signer", {s.by->cert.get()}).string() + "' -inkey '" +
                          (dir / "key.pem").string() + "' -out '" + (dir / "sig.der").string() + "'";
    if (s.key_id) command += " -keyid";
    if (!s.extra.empty()) command += " -certfile '" + p.pem(name + "-extra", s.extra).string() + "'";
    run_checked(command);
    Octets container = test::read_file((dir / "sig.der").string());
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

struct Pdfsig {
  bool valid = false;
  bool trusted = false;
  std::string output;
};

Pdfsig pdfsig(const ProefPki& p, const Octets& pdf, const std::string& name) {
  const fs::path file = p.dir() / (name + ".pdf");
  pki::write_file(file, pdf);
  const test::ToolResult r = test::run_tool("pdfsig -nssdir '" + p.nss() + "' '" + file.string() + "'");
  return {r.output.find("Signature is Valid.") != std::string::npos,
          r.output.find("Certificate is Trusted.") != std::string::npos, r.output};
}

struct Outcome {
  std::optional<std::string> signer;
  bool verified = false;
  PdfSignerTrust trust = PdfSignerTrust::checking;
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
  return {list[0].signer, list[0].verified, checks[0].against(*trust)};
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
       PdfSignerTrust::expired},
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
    const Pdfsig independent = pdfsig(p, pdf, c.name);
    EXPECT_EQ(independent.valid, c.pdfsig_valid) << independent.output;
    if (independent.valid) {
      EXPECT_TRUE(got.verified);
      EXPECT_EQ(got.trust == PdfSignerTrust::confirmed, independent.trusted) << independent.output;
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

}  // namespace
}  // namespace folvane::lock
