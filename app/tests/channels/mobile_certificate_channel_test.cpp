// The mobile certificate channel: without a host every call fails; with a
// host its answers are read as the table says.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/channel/channel_error.h"
#include "core/channel/method_channel_protocol.h"
#include "core/channel/mobile_certificate_channel.h"
#include "support/await.h"

namespace folvane::app {
namespace {

// A host of "folvane/android" that answers every call with `reply`.
class FakeMobileHost : public QObject {
  Q_OBJECT
 public:
  // No test hands this host to AndroidBridge. The only links are its place as a child of the
  // application object and its object name, so both must be set before a call is made. A host on a
  // test's stack detaches from the application when it is destroyed, which keeps it out of the
  // next test.
  explicit FakeMobileHost(QVariantMap reply) : QObject(QCoreApplication::instance()), _reply(std::move(reply)) {
    setObjectName(AndroidBridge::kChannel);
  }
  QString lastMethod;
  QVariant lastArguments;
  // Q_INVOKABLE makes this reachable by name through the meta-object, and no code here calls it
  // directly. A changed name or parameter list would therefore still compile and only show up as
  // failing tests.
  Q_INVOKABLE QVariantMap handleMethodCall(const QString& method, const QVariant& arguments) {
    lastMethod = method;
    lastArguments = arguments;
    return _reply;
  }

 private:
  QVariantMap _reply;
};

// Gives the failure's text, or an empty string when the future succeeded. Comparing the result
// with a message thus also catches a call that should have failed but did not.
template <typename T>
QString failureTextOf(const QFuture<T>& future) {
  EXPECT_TRUE(test::awaitFinished(future));
  const auto failure = failureOf(future);
  return failure ? failureText(failure) : QString();
}

// No FakeMobileHost may be alive here. Each call must name its own channel method in the text, so
// loadPfx has to yield "pfxLoad" in the place of %1.
TEST(MobileCertificateChannel, WithoutAHostEveryCallHasNoImplementation) {
  const QString missing = QStringLiteral("Geen implementatie gevonden voor methode %1 op kanaal folvane/android");
  EXPECT_EQ(failureTextOf(AndroidBridge::loadPfx("pfx", "pw")), missing.arg("pfxLoad"));
  EXPECT_EQ(failureTextOf(AndroidBridge::signWithPfx("h", "data", true)), missing.arg("pfxSign"));
  EXPECT_EQ(failureTextOf(AndroidBridge::chooseCertificate()), missing.arg("certChoose"));
  EXPECT_EQ(failureTextOf(AndroidBridge::signWithDeviceKey("a", "data", false)), missing.arg("certSign"));
}

TEST(MobileCertificateChannel, CertificatesAreReadFromTheHostsMap) {
  const QVariantList chain{QByteArray("signer"), QByteArray("root")};
  struct Case {
    const char* what;
    QVariant reply;
    QString error;  // empty: succeeds
    QString id;
  };
  const Case cases[] = {
      {"alias wins over handle", QVariantMap{{"chain", chain}, {"alias", "toestel"}, {"handle", "pfx-1"}}, {}, "toestel"},
      {"handle without alias", QVariantMap{{"chain", chain}, {"handle", "pfx-1"}}, {}, "pfx-1"},
      {"no chain", QVariantMap{{"alias", "toestel"}}, "Het certificaat heeft geen certificaatketen.", {}},
      {"an empty chain", QVariantMap{{"chain", QVariantList{}}, {"alias", "a"}}, "Het certificaat heeft geen certificaatketen.", {}},
      {"a chain of texts", QVariantMap{{"chain", QVariantList{"x"}}, {"alias", "a"}}, "Onverwacht antwoord van het certificaatkanaal.", {}},
      {"an alias that is no text", QVariantMap{{"chain", chain}, {"alias", 5}}, "Onverwacht antwoord van het certificaatkanaal.", {}},
      {"no map at all", QVariant(), "Het certificaatkanaal gaf geen certificaat.", {}},
  };
  for (const Case& c : cases) {
    // Stays null when fromReply throws, because the assignment below is then skipped. That is how
    // the checks after the try tell a refused reply from an accepted one.
    const AndroidCertificate* got = nullptr;
    try {
      // Static, so that the pointer taken here is still valid after the try block ends.
      static AndroidCertificate certificate;
      certificate = AndroidCertificate::fromReply(c.reply);
      got = &certificate;
    } catch (const UserError& e) {
      EXPECT_EQ(e.text(), c.error) << c.what;
    }
    if (c.error.isEmpty()) {
      ASSERT_NE(got, nullptr) << c.what;
      EXPECT_EQ(got->id, c.id) << c.what;
      // Both succeeding rows use the same chain of signer and root, hence 2.
      EXPECT_EQ(got->chain.size(), 2) << c.what;
    } else {
      EXPECT_EQ(got, nullptr) << c.what;
    }
  }
}

TEST(MobileCertificateChannel, ChoosingWithNothingAnsweredIsNoFailure) {
  FakeMobileHost host(channel::successReply());
  const auto chosen = AndroidBridge::chooseCertificate();
  // result() blocks on an unfinished future, so the test must stop here if the wait fails.
  ASSERT_TRUE(test::awaitFinished(chosen));
  EXPECT_EQ(failureOf(chosen), nullptr);
  EXPECT_FALSE(chosen.result().has_value());
}

TEST(MobileCertificateChannel, SigningSendsItsArgumentsAndReturnsTheBytes) {
  FakeMobileHost host(channel::successReply(QByteArray("handtekening")));
  const auto signature = AndroidBridge::signWithDeviceKey("toestel", "attrs", true);
  ASSERT_TRUE(test::awaitFinished(signature));
  EXPECT_EQ(signature.result(), QByteArray("handtekening"));
  EXPECT_EQ(host.lastMethod, "certSign");
  // The whole map is compared, so an extra or missing key fails as well as a wrong value.
  EXPECT_EQ(host.lastArguments.toMap(),
            (QVariantMap{{"alias", "toestel"}, {"data", QByteArray("attrs")}, {"ec", true}}));
}

// Only the message reaches the failure text; the code "cancelled" does not appear in it.
TEST(MobileCertificateChannel, AnErrorOfTheHostIsPassedOnUnchanged) {
  FakeMobileHost host(channel::errorReply("cancelled", "Geannuleerd op het toestel."));
  EXPECT_EQ(failureTextOf(AndroidBridge::signWithPfx("h", "d", false)), QStringLiteral("Geannuleerd op het toestel."));
}

}  // namespace
}  // namespace folvane::app

#include "mobile_certificate_channel_test.moc"
