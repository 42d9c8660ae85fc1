// Certificate signing through the real core: the user's NSS database in a
// temporary HOME holds an RSA and a P-384 certificate; the service signs a
// generated document with each, and pdfsig (trusting only the test root),
// openssl cms -verify and qpdf --check accept the result. The dialog's
// choice is signed and saved as a copy whose /Reason is the typed one. A
// cancelled PIN prompt of a password database arrives as the core's text.
#include <gtest/gtest.h>

#include <QFile>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/signing/certificate_sign_dialog.h"
#include "core/signing/signed_copy.h"
#include "core_integration/pdf_fixtures.h"
#include "signing_core/nss_home.h"
#include "support/real_core.h"

namespace folvane::test {
namespace {

using app::CertificateSignDialog;
using app::CertificateSigning;
using app::SigningCertificate;

pki::Bytes bytesOf(const QByteArray& b) { return pki::Bytes(b.begin(), b.end()); }

std::optional<SigningCertificate> storeCertificate(const QString& name) {
  auto listed = CertificateSigning::instance().systemCertificates();
  EXPECT_TRUE(waitFor(listed, kEngineTimeoutMs));
  if (app::failureOf(listed)) return std::nullopt;
  for (const SigningCertificate& c : listed.result()) {
    if (c.name() == name) return c;
  }
  return std::nullopt;
}

class CertificateSigningCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.valid());
    startCore();
  }
  NssHome home;
};

TEST_F(CertificateSigningCore, StoreCertificatesSignValidSignatures) {
  ASSERT_EQ(home.makeDatabase(), "");
  for (const char* kind : {"RSA", "P-384"}) {
    const signing::Pki pki = signing::make_pki(kind);
    ASSERT_EQ(home.importIntoDatabase(kind, pki), "") << kind;
    const auto certificate = storeCertificate(QStringLiteral("Jan de Tester ") + kind);
    ASSERT_TRUE(certificate) << kind;
    EXPECT_TRUE(certificate->usable()) << kind;
    const QByteArray pdf = redLeftHalfPdf();
    auto signedPdf = CertificateSigning::instance().sign(pdf, *certificate, QStringLiteral("akkoord"), std::nullopt);
    ASSERT_TRUE(waitFor(signedPdf, kEngineTimeoutMs)) << kind;
    if (auto failure = app::failureOf(signedPdf)) FAIL() << kind << ": " << app::failureText(failure).toStdString();
    const QByteArray out = signedPdf.result();
    EXPECT_TRUE(out.startsWith(pdf)) << kind << ": an incremental update";
    EXPECT_EQ(signing::independent_checks(bytesOf(out), pki, home.folder(QStringLiteral("check-") + kind)), "")
        << kind;
  }
}

// The dialog on the real store: its choice with a typed reason is signed and
// written as a copy.
TEST_F(CertificateSigningCore, TheDialogsChoiceIsSignedAndSavedAsACopy) {
  ASSERT_EQ(home.makeDatabase(), "");
  const signing::Pki pki = signing::make_pki("RSA");
  ASSERT_EQ(home.importIntoDatabase("rsa", pki), "");
  CertificateSignDialog dialog;
  auto answer = dialog.show();
  ASSERT_TRUE(spinUntil([&] { return !dialog.loading() || !dialog.errorText().isEmpty(); }, kEngineTimeoutMs));
  ASSERT_EQ(dialog.errorText(), "");
  ASSERT_TRUE(dialog.selected());
  EXPECT_EQ(dialog.selected()->name(), "Jan de Tester RSA");
  dialog.setReason(QStringLiteral("  akkoord  "));
  dialog.setLocation(QStringLiteral("Utrecht"));
  dialog._sign();
  ASSERT_TRUE(waitFor(answer));
  ASSERT_TRUE(answer.result());

  const QString target = home.path("ondertekend.pdf");
  auto saved = app::saveSignedCopy(CertificateSigning::instance(), redLeftHalfPdf(), *answer.result(), target);
  ASSERT_TRUE(waitFor(saved, kEngineTimeoutMs));
  if (auto failure = app::failureOf(saved)) FAIL() << app::failureText(failure).toStdString();
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_EQ(written, saved.result());
  EXPECT_EQ(signing::independent_checks(bytesOf(written), pki, home.folder("check")), "");
  const ToolResult json = run_tool("qpdf --json '" + target.toStdString() + "'");
  EXPECT_NE(json.output.find("\"/Reason\": \"u:akkoord\""), std::string::npos) << json.output.substr(0, 4000);
  EXPECT_NE(json.output.find("\"/Location\": \"u:Utrecht\""), std::string::npos);
}

TEST_F(CertificateSigningCore, ACancelledPinPromptArrivesUnchanged) {
  home.installFakePinentry();
  ASSERT_EQ(home.makeDatabase("wachtwoord1"), "");
  const signing::Pki pki = signing::make_pki("P-384");
  ASSERT_EQ(home.importIntoDatabase("ec", pki), "");
  qputenv("FAKE_PINENTRY_PIN", "wachtwoord1");
  const auto certificate = storeCertificate(QStringLiteral("Jan de Tester P-384"));
  ASSERT_TRUE(certificate) << "listed after the database's password was given";
  qputenv("FAKE_PINENTRY_CANCEL", "1");
  auto signedPdf = CertificateSigning::instance().sign(redLeftHalfPdf(), *certificate, std::nullopt, std::nullopt);
  const bool finished = waitFor(signedPdf, kEngineTimeoutMs);
  qunsetenv("FAKE_PINENTRY_CANCEL");
  qunsetenv("FAKE_PINENTRY_PIN");
  ASSERT_TRUE(finished);
  const auto failure = app::failureOf(signedPdf);
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const app::BridgeError& e) {
    EXPECT_EQ(e.kind(), app::BridgeError::Kind::Core);
    EXPECT_EQ(e.detail(), "PDF-fout: ondertekenen geannuleerd") << "the core's text, unchanged";
  }
}

}  // namespace
}  // namespace folvane::test
