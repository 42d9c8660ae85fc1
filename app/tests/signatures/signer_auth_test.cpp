// The identity check before stored signatures: one question for callers
// that ask together, the 120-second window, locking, and error kinds.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/signatures/signer_auth.h"
#include "fake_presence.h"
#include "vault_fixture.h"

namespace folvane::app::test {
namespace {

// Runs SignerAuth with both of its outside inputs in the fixture's hands: a FakePresence that
// records the reason of each question it gets, and a clock that reads the member now. A test
// either calls confirm(), lets the event loop settle and answers by hand, or sets autoAnswer so
// the future finishes without that step. Time passes only by moving now forward. The length of
// presence->reasons tells a new question from an earlier yes that was reused.
class SignerAuthTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakePresence> presence = std::make_shared<FakePresence>();
  QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
  // Declared last because members are initialised in this order and auth needs presence. The
  // lambda reads now at each call, so a test can move time after construction.
  SignerAuth auth{presence, [this] { return now; }};
};

TEST_F(SignerAuthTest, TwoCallersShareOneQuestion) {
  QSignalSpy changed(&auth, &SignerAuth::changed);
  const auto first = auth.confirm();
  const auto second = auth.confirm(QStringLiteral("andere reden"));
  folvane::test::settle();
  // The second caller joined the pending question, so its own reason never reached the presence
  // check.
  ASSERT_EQ(presence->reasons, QStringList{SignerAuth::defaultReason()});
  presence->answer(true);
  EXPECT_EQ(resultOf(first), SignerAuthResult::ok);
  EXPECT_EQ(resultOf(second), SignerAuthResult::ok);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(auth.unlocked());
}

TEST_F(SignerAuthTest, WindowLastsOneHundredTwentySeconds) {
  presence->autoAnswer = true;
  EXPECT_EQ(resultOf(auth.confirm()), SignerAuthResult::ok);
  now = now.addSecs(119);
  EXPECT_EQ(resultOf(auth.confirm()), SignerAuthResult::ok);
  EXPECT_EQ(presence->reasons.size(), 1);
  now = now.addSecs(2);  // 121 s after the yes: the window was not extended
  // Had the confirm at 119 s restarted the window, it would run to 239 s and this would still be
  // unlocked.
  EXPECT_FALSE(auth.unlocked());
  EXPECT_EQ(resultOf(auth.confirm()), SignerAuthResult::ok);
  EXPECT_EQ(presence->reasons.size(), 2);
}

TEST_F(SignerAuthTest, LockEndsTheWindowAndNotifiesOnce) {
  presence->autoAnswer = true;
  ASSERT_EQ(resultOf(auth.confirm()), SignerAuthResult::ok);
  // Created after the unlock, so the count covers the two lock() calls alone.
  QSignalSpy changed(&auth, &SignerAuth::changed);
  auth.lock();
  auth.lock();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(auth.unlocked());
  EXPECT_EQ(resultOf(auth.confirm()), SignerAuthResult::ok);
  EXPECT_EQ(presence->reasons.size(), 2);
}

TEST_F(SignerAuthTest, NotSetUpAsksNothing) {
  presence->setUp = false;
  EXPECT_EQ(resultOf(auth.confirm()), SignerAuthResult::notSetUp);
  EXPECT_TRUE(presence->reasons.isEmpty());
  EXPECT_FALSE(auth.unlocked());
}

TEST_F(SignerAuthTest, ErrorKindsBecomeResults) {
  using Kind = UserPresenceError::Kind;
  struct Case {
    std::optional<Kind> kind;  // none: a failure of another type
    SignerAuthResult want;
  } cases[] = {
      {Kind::noCredential, SignerAuthResult::notSetUp},  {Kind::notEnrolled, SignerAuthResult::notSetUp},
      {Kind::noHardware, SignerAuthResult::notSetUp},    {Kind::lockedOut, SignerAuthResult::lockedOut},
      {Kind::biometricLockedOut, SignerAuthResult::lockedOut}, {Kind::other, SignerAuthResult::cancelled},
      {std::nullopt, SignerAuthResult::cancelled},
  };
  // One auth serves all cases, so a failure may leave neither a pending question nor an open
  // window behind for the next.
  for (const Case& c : cases) {
    const auto result = auth.confirm();
    folvane::test::settle();
    if (c.kind)
      presence->fail(UserPresenceError(*c.kind, QStringLiteral("fout")));
    else
      presence->fail(UserError(QStringLiteral("iets anders")));
    EXPECT_EQ(resultOf(result), c.want);
    EXPECT_FALSE(auth.unlocked());
  }
  // A no is a cancel, shown to nobody.
  const auto no = auth.confirm();
  folvane::test::settle();
  presence->answer(false);
  EXPECT_EQ(resultOf(no), SignerAuthResult::cancelled);
  EXPECT_EQ(auth.resultText(SignerAuthResult::cancelled), QString());
}

}  // namespace
}  // namespace folvane::app::test
