// The seal path reaches the signing server: sealedBytes sends the session's
// bytes to a fake server and returns its answer once the digest and the lock
// check agree.
#include <QCryptographicHash>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "edit_session_saving/fake_engine.h"
#include "support/await.h"
#include "support/fake_https_server.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"

namespace folvane::app::test {
namespace {

// Both cases send the same body with status 200 and differ in the X-Document-Sha256 header alone,
// so a failure can only come from comparing that header with the SHA-256 of the bytes received.
// The standard services keep their own server seal here; the lock check is the one part replaced.
TEST(SealedBytesOnTheServer, TheAnswerComesBackOnlyWithItsDigest) {
  ASSERT_TRUE(TestCertificates::shared().ok());
  SettingsSandbox sandbox;
  FakeHttpsServer server;
  ASSERT_TRUE(server.listen());
  TestServicesFile services({{QStringLiteral("signingServer"), server.origin()}});
  const QByteArray sealed = "%PDF-1.7\n% verzegeld\n%%EOF\n";
  const QByteArray digest = QCryptographicHash::hash(sealed, QCryptographicHash::Sha256).toHex();
  const struct {
    QByteArray header;
    QString failure;
  } cases[] = {
      {digest, QString()},
      {QCryptographicHash::hash("anders", QCryptographicHash::Sha256).toHex(),
       QStringLiteral("Het verzegelde document is onderweg veranderd of beschadigd (SHA-256 klopt niet).")},
  };
  for (const auto& c : cases) {
    // The server outlives the cases, so the first case's request must go before the second can
    // expect exactly one.
    server.clearRequests();
    server.enqueue({200, {{"Content-Type", "application/pdf"}, {"X-Document-Sha256", c.header}}, sealed});
    EditSession::Services s = EditSession::Services::standard();
    QList<QByteArray> inspected;
    // Reports a sealed document with one signature, which passes the lock check, and records the
    // bytes to show whether the check was reached at all.
    s.inspectLock = [&inspected](const QByteArray& bytes) {
      inspected.append(bytes);
      PdfLockInfo info;
      info.opened = info.encrypted = info.sealed = true;
      info.signatureCount = 1;
      return succeeded(info);
    };
    SavingSession session({}, true, s);
    auto future = session.session->sealedBytes();
    // The request goes over a real HTTPS connection, hence the wait of up to 30 seconds.
    ASSERT_TRUE(folvane::test::waitFor(future, 30000));
    const std::exception_ptr failure = failureOf(future);
    EXPECT_EQ(failure ? failureText(failure) : QString(), c.failure);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QStringLiteral("/api/sign/v1/seal"));
    // The session's bytes (the fake engine's "%PDF") are the uploaded document.
    EXPECT_TRUE(server.requests().first().body.contains("Content-Type: application/pdf\r\n\r\n%PDF\r\n"));
    if (c.failure.isEmpty()) {
      EXPECT_EQ(future.result(), sealed);
      EXPECT_EQ(inspected, QList<QByteArray>{sealed});
    } else {
      // A wrong digest ends the seal before the lock check, so altered bytes are not inspected.
      EXPECT_TRUE(inspected.isEmpty());
    }
  }
}

}  // namespace
}  // namespace folvane::app::test
