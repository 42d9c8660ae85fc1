// The certificate signing service against fakes of the core's calls: the
// order of the calls, which failures cancel the prepared session, that the
// core's texts arrive unchanged, absent reason and place, and the validity
// of a certificate around its period on a set clock.
#include <gtest/gtest.h>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "signing/fake_signing_calls.h"

namespace folvane::app::test {
namespace {

// A whole second, because certificateInfo keeps whole seconds only; with a fraction the checks of
// validFrom and validUntil for equality would fail.
const QDateTime kNow = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime);

// Holds the shared SigningClock at one moment for the length of a scope. The destructor clears the
// clock instead of putting back an earlier one, so two of these must not overlap.
class ClockAt {
 public:
  explicit ClockAt(const QDateTime& now) { SigningClock::set([now] { return now; }); }
  ~ClockAt() { SigningClock::set(nullptr); }
};

// The outcome of one signing run: on success bytes is set and failure stays empty, on failure it
// is the other way round.
struct Signed {
  std::optional<QByteArray> bytes;
  QString failure;
};

// Runs the whole path from the list to the signed bytes, and puts its own certificate "abc" in
// fake.list first. It returns a value, so it can only use EXPECT checks: the fatal ASSERT ones
// need a void function.
Signed signWith(FakeSigningCalls& fake, const std::optional<QString>& reason = std::nullopt,
                const std::optional<QString>& location = std::nullopt) {
  fake.list = {certificateInfo("abc", "Jan", kNow.addYears(-1), kNow.addYears(1))};
  // The calls point back into fake, so fake has to outlive signing and everything it started.
  CertificateSigning signing(fake.calls());
  auto certificates = signing.systemCertificates();
  EXPECT_TRUE(awaitFinished(certificates));
  // Taking the first certificate needs a list call that succeeded, so a test that uses this helper
  // must leave listFailure unset.
  auto done = signing.sign("%PDF-1.7 bytes", certificates.result().first(), reason, location);
  EXPECT_TRUE(awaitFinished(done));
  Signed s;
  if (auto failure = failureOf(done)) s.failure = failureText(failure);
  else s.bytes = done.result();
  return s;
}

TEST(CertificateSigning, ChainPrepareSignFinishInThatOrder) {
  ClockAt clock(kNow);
  FakeSigningCalls fake;
  const Signed s = signWith(fake, QStringLiteral("akkoord"), QStringLiteral("Utrecht"));
  ASSERT_TRUE(s.bytes) << s.failure.toStdString();
  EXPECT_EQ(*s.bytes, "signed-pdf");
  // The numbers show where each value comes from: 2 is the length of the chain, 7 is the session
  // that prepare returned. The certificate itself has isEc false, so ec=1 can only come from the
  // prepared request.
  EXPECT_EQ(fake.log, QStringList({"list", "chain abc", "prepare 2", "sign abc ec=1", "finish 7"}));
  EXPECT_EQ(fake.lastPdf, "%PDF-1.7 bytes");
  // These are the 32 bytes of toSign in the prepared request, not its signedAttributes.
  EXPECT_EQ(fake.lastDigest, QByteArray(32, char(0xAB))) << "the store key signs the digest";
  EXPECT_EQ(fake.lastSignature, "signature-value");
  EXPECT_EQ(fake.lastReason, QStringLiteral("akkoord"));
  EXPECT_EQ(fake.lastLocation, QStringLiteral("Utrecht"));
  EXPECT_EQ(fake.cancels, 0);
}

TEST(CertificateSigning, AbsentReasonAndPlaceReachPrepareAsAbsent) {
  ClockAt clock(kNow);
  FakeSigningCalls fake;
  ASSERT_TRUE(signWith(fake).bytes);
  // The fake starts with the text "unset" here, so an absent value proves that prepare was called
  // and was given none.
  EXPECT_FALSE(fake.lastReason.has_value());
  EXPECT_FALSE(fake.lastLocation.has_value());
}

// Which step fails, whether the session is cancelled, and the calls made.
TEST(CertificateSigning, FailuresCancelOnlyAPreparedSessionAndPassTheTextOn) {
  ClockAt clock(kNow);
  struct Case {
    const char* step;
    // Points to the field of the fake that holds this step's failure text, so that one loop can
    // make a different step fail on a fresh fake each round.
    std::optional<QString> FakeSigningCalls::*failure;
    int cancels;
    QStringList log;
  };
  const QString text = QStringLiteral("ondertekenen geannuleerd");
  // A failed chain or prepare yields no session number, so there is nothing to cancel. Sign and
  // finish fail after prepare handed out session 7, so one cancel has to follow, as the last call.
  const Case cases[] = {
      {"chain", &FakeSigningCalls::chainFailure, 0, {"list", "chain abc"}},
      {"prepare", &FakeSigningCalls::prepareFailure, 0, {"list", "chain abc", "prepare 2"}},
      {"sign", &FakeSigningCalls::signFailure, 1, {"list", "chain abc", "prepare 2", "sign abc ec=1", "cancel 7"}},
      {"finish",
       &FakeSigningCalls::finishFailure,
       1,
       {"list", "chain abc", "prepare 2", "sign abc ec=1", "finish 7", "cancel 7"}},
  };
  for (const Case& c : cases) {
    FakeSigningCalls fake;
    fake.*(c.failure) = text;
    const Signed s = signWith(fake);
    EXPECT_FALSE(s.bytes) << c.step;
    EXPECT_EQ(s.failure, text) << c.step;
    EXPECT_EQ(fake.cancels, c.cancels) << c.step;
    EXPECT_EQ(fake.log, c.log) << c.step << ": " << fake.log.join(" | ").toStdString();
  }
}

TEST(CertificateSigning, StoreAvailabilityAndItsFailure) {
  FakeSigningCalls fake;
  // A copy of the call table: replacing storeAvailable below changes only this copy, while the
  // other calls still write to fake.log.
  SigningCalls calls = fake.calls();
  EXPECT_TRUE(CertificateSigning(calls).available());
  calls.storeAvailable = [] { return false; };
  EXPECT_FALSE(CertificateSigning(calls).available());
  auto none = CertificateSigning(calls).systemCertificates();
  ASSERT_TRUE(awaitFinished(none));
  EXPECT_TRUE(none.result().isEmpty());
  EXPECT_TRUE(fake.log.isEmpty()) << "no list without a store";
  // The error must not escape from available(), which has a plain bool to return.
  calls.storeAvailable = []() -> bool { throw BridgeError::state(QStringLiteral("niet geladen")); };
  EXPECT_FALSE(CertificateSigning(calls).available()) << "a failure counts as false";
}

TEST(CertificateSigning, PfxImportWrapsTheStoreCertificate) {
  ClockAt clock(kNow);
  FakeSigningCalls fake;
  fake.imported = certificateInfo("pfx1", "Piet", kNow.addDays(-1), kNow.addDays(1));
  CertificateSigning signing(fake.calls());
  auto imported = signing.fromPfx("pfx-bytes", QStringLiteral("geheim"));
  ASSERT_TRUE(awaitFinished(imported));
  EXPECT_EQ(imported.result().id(), "pfx1");
  // The whole log is compared, so a separate describe or list call during the import would fail
  // here.
  EXPECT_EQ(fake.log, QStringList({"import pfx-bytes geheim"}));
  // Set after the service was built, and still in time: the fake's calls read its fields at the
  // moment they run.
  fake.importFailure = QStringLiteral("PDF-fout: het wachtwoord van het certificaatbestand klopt niet");
  auto refused = signing.fromPfx("pfx-bytes", QStringLiteral("fout"));
  ASSERT_TRUE(awaitFinished(refused));
  EXPECT_EQ(failureText(failureOf(refused)), *fake.importFailure);
}

// The validity getters a day either side of the period, and the usage rule.
TEST(SigningCertificate, ValidityAroundItsPeriodAndTheSigningUsage) {
  const QDateTime from = kNow.addDays(-10);
  const QDateTime until = kNow.addDays(10);
  struct Case {
    QDateTime now;
    bool canSign;
    bool expired, notYetValid, usable;
  };
  // Both ends belong to the period: at exactly 5 June and 25 June noon the certificate is usable,
  // a day outside it is not. In the last row the date is fine and canSign alone makes it unusable.
  const Case cases[] = {
      {from.addDays(-1), true, false, true, false},
      {from, true, false, false, true},
      {kNow, true, false, false, true},
      {until, true, false, false, true},
      {until.addDays(1), true, true, false, false},
      {kNow, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Lives for one round, so the clock is cleared before the next case sets its own.
    ClockAt clock(c.now);
    const SigningCertificate certificate(certificateInfo("x", "X", from, until, c.canSign), {}, {});
    const std::string at = c.now.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(certificate.expired(), c.expired) << at;
    EXPECT_EQ(certificate.notYetValid(), c.notYetValid) << at;
    EXPECT_EQ(certificate.usable(), c.usable) << at << " canSign " << c.canSign;
  }
  const SigningCertificate certificate(certificateInfo("x", "", from, until), {}, {});
  EXPECT_EQ(certificate.validFrom(), from);
  EXPECT_EQ(certificate.validUntil(), until);
  // QDateTime compares moments and ignores the time zone kind, so the equality above would also
  // pass for a UTC value; local time needs its own check.
  EXPECT_EQ(certificate.validUntil().timeSpec(), Qt::LocalTime);
  EXPECT_EQ(certificate.displayName(), "(naamloos certificaat)");
}

}  // namespace
}  // namespace folvane::app::test
