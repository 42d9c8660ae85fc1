// The fingerprint check against a fake fingerprint daemon on a private
// message bus: a match, no match, a cancel, and no reader.
#include <gtest/gtest.h>

#include <optional>

#include "core/signatures/fprint_presence.h"
#include "core/signatures/presence_host.h"
#include "support/fake_fprintd.h"
#include "vault_fixture.h"

namespace folvane::app::test {
namespace {

// The error kind a request failed with; nothing when it did not fail so.
std::optional<UserPresenceError::Kind> failureKind(QFuture<bool> request) {
  // An unfinished request also gives nothing, so comparing with an expected kind fails instead of
  // blocking in waitForFinished().
  if (!finished(request)) return std::nullopt;
  try {
    // Rethrows the exception stored in the future; one of another type passes on to the caller.
    request.waitForFinished();
  } catch (const UserPresenceError& e) {
    return e.kind();
  }
  return std::nullopt;
}

// Each test gets its own bus and device, so fingers or hasDevice changed in one test do not carry
// over to the next.
class FprintPresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address.isEmpty());
    ASSERT_TRUE(bus.serve(device));
  }

  folvane::test::PrivateBus bus;
  folvane::test::FakeFprintd device;
};

TEST_F(FprintPresenceTest, MatchNoMatchAndCancel) {
  FprintPresence presence(bus.address);
  EXPECT_TRUE(resultOf(presence.available()));

  struct Case {
    const char* what;
    QStringList statuses;
    bool cancel;
    bool want;
  } cases[] = {
      {"match after a retry", {QStringLiteral("verify-retry-scan"), QStringLiteral("verify-match")}, false, true},
      {"no match", {QStringLiteral("verify-no-match")}, false, false},
      {"cancelled", {}, true, false},
  };
  for (const Case& c : cases) {
    // The device is shared by the cases; without clearing, the exact call list below would include
    // the previous case's calls.
    device.calls.clear();
    device.statuses = c.statuses;
    const auto answer = presence.request(QStringLiteral("Bevestig dat jij het bent"));
    // The question must be open before cancel() is called, and reason() is compared while it is
    // still showing.
    ASSERT_TRUE(spinUntil([&] { return presence.prompting(); })) << c.what;
    EXPECT_EQ(presence.reason(), QStringLiteral("Bevestig dat jij het bent"));
    if (c.cancel) presence.cancel();
    EXPECT_EQ(resultOf(answer), c.want) << c.what;
    EXPECT_FALSE(presence.prompting());
    // Release may reach the device after the answer has arrived, so wait for it before comparing
    // the whole sequence.
    ASSERT_TRUE(spinUntil([&] { return device.calls.contains(QStringLiteral("Release")); })) << c.what;
    EXPECT_EQ(device.calls, (QStringList{QStringLiteral("Claim"), QStringLiteral("VerifyStart any"),
                                         QStringLiteral("VerifyStop"), QStringLiteral("Release")}))
        << c.what;
  }
}

TEST_F(FprintPresenceTest, UnavailableWithoutReaderOrFinger) {
  FprintPresence presence(bus.address);
  // The reader stays present here, so the missing finger alone makes the check unavailable; the
  // same presence object then has to notice that the reader is gone too.
  device.fingers.clear();
  EXPECT_FALSE(resultOf(presence.available()));
  device.hasDevice = false;
  EXPECT_FALSE(resultOf(presence.available()));
  EXPECT_EQ(failureKind(presence.request(QStringLiteral("r"))), UserPresenceError::Kind::noHardware);
}

TEST_F(FprintPresenceTest, TheProgramsCheckAnswersOnlyWhileTheDesktopProgramOffersIt) {
  FprintPresence presence(bus.address, nullptr, FprintPresence::Offer::whenHosted);
  ASSERT_FALSE(presence::hosted());
  EXPECT_FALSE(resultOf(presence.available()));
  EXPECT_EQ(failureKind(presence.request(QStringLiteral("r"))), UserPresenceError::Kind::noHardware);
  EXPECT_TRUE(device.calls.isEmpty()) << "the reader was asked without the program's offer";

  // A child of the application with this name counts as the offer. The existing presence object
  // must pick it up, so the offer cannot be fixed at construction. The unique_ptr removes the host
  // when the test ends, which keeps later tests unhosted.
  std::unique_ptr<QObject> host(new QObject(QCoreApplication::instance()));
  host->setObjectName(presence::kHostName);
  EXPECT_TRUE(resultOf(presence.available()));
  device.statuses = {QStringLiteral("verify-match")};
  EXPECT_TRUE(resultOf(presence.request(QStringLiteral("r"))));
}

// Uses no fixture, because its SetUp would put the fake device on the bus.
TEST(FprintPresenceNoDaemonTest, NoDaemonIsUnavailable) {
  folvane::test::PrivateBus bus;
  ASSERT_FALSE(bus.address.isEmpty());
  FprintPresence presence(bus.address);
  EXPECT_FALSE(resultOf(presence.available()));
}

}  // namespace
}  // namespace folvane::app::test

