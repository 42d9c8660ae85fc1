// Choosing the program icon: what reaches the appearance channel, what is
// stored, and how a failure puts the old icon back.
#include <gtest/gtest.h>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/channel/channel_error.h"
#include "core/settings/settings_store.h"
#include "core/shell/app_icon_settings.h"
#include "support/await.h"
#include "support/settings_sandbox.h"

namespace folvane::app {
namespace {

// The appearance channel as the settings see it: records each call and
// fails the variants it is told to.
struct FakeChannel {
  // Holds the variants in call order; a call is added before its outcome is decided, so refused
  // ones are listed too.
  QList<AppIconVariant> calls;
  QList<AppIconVariant> failing;
  bool answerLater = false;
  // Promise of the latest deferred call. It is null until a call arrives with answerLater set, and
  // the test itself has to finish it; another deferred call would replace it.
  std::shared_ptr<QPromise<void>> pending;

  // The returned function keeps a pointer to this object, so the channel has to outlive the
  // settings that use it. The tests declare the channel first, which makes it the last of the two
  // to be destroyed.
  AppIconSettings::ApplyIcon apply() {
    return [this](AppIconVariant variant) {
      calls.append(variant);
      // Checked before answerLater, so a variant listed in failing fails at once even when answers
      // are deferred.
      if (failing.contains(variant)) {
        return test::failedWith<void>(ChannelError("icon_failed", "App-icoon kon niet worden geladen."));
      }
      if (answerLater) {
        pending = std::make_shared<QPromise<void>>();
        pending->start();
        return pending->future();
      }
      return test::succeeded();
    };
  }
};

// Gives the user's text of a failure, or an empty string when the future carries none. Callers
// wait for the future first.
QString failureOfFuture(const QFuture<void>& future) {
  const auto failure = failureOf(future);
  return failure ? failureText(failure) : QString();
}

TEST(AppIconLoad, TheStoredVariantIsAppliedAndUnknownNamesMeanBlack) {
  struct Case {
    std::optional<QString> stored;
    AppIconVariant expected;
  };
  // Nothing stored and an unknown name both fall back to Black, and "White" shows that names match
  // by exact case.
  const Case cases[] = {{std::nullopt, AppIconVariant::Black},
                        {QStringLiteral("blue"), AppIconVariant::Black},
                        {QStringLiteral("White"), AppIconVariant::Black},
                        {QStringLiteral("white"), AppIconVariant::White},
                        {QStringLiteral("a4"), AppIconVariant::A4}};
  for (const Case& c : cases) {
    test::SettingsSandbox sandbox;
    if (c.stored) SettingsStore::write(AppIconSettings::kKey, *c.stored);
    FakeChannel channel;
    AppIconSettings settings(channel.apply());
    ASSERT_TRUE(test::awaitFinished(settings.load()));
    // The fallback is sent to the channel as well: each case makes exactly one call, also when
    // nothing was stored.
    EXPECT_EQ(channel.calls, QList<AppIconVariant>{c.expected});
    EXPECT_EQ(settings.variant(), c.expected);
  }
}

TEST(AppIconLoad, AFailingChannelLeavesBlackAndDoesNotFail) {
  test::SettingsSandbox sandbox;
  SettingsStore::write(AppIconSettings::kKey, QStringLiteral("a4"));
  FakeChannel channel;
  channel.failing = {AppIconVariant::A4};
  AppIconSettings settings(channel.apply());
  const QFuture<void> loaded = settings.load();
  ASSERT_TRUE(test::awaitFinished(loaded));
  // The refusal of A4 ends inside load(): its future finishes without a failure, and the variant
  // stays at its starting value.
  EXPECT_EQ(failureOfFuture(loaded), QString());
  EXPECT_EQ(settings.variant(), AppIconVariant::Black);
}

TEST(AppIconSelect, ASwitchAppliesStoresAndAdopts) {
  test::SettingsSandbox sandbox;
  FakeChannel channel;
  AppIconSettings settings(channel.apply());
  const QFuture<void> done = settings.select(AppIconVariant::White);
  // Still busy although the fake has already answered: the outcome is only taken in later, while
  // awaitFinished waits.
  EXPECT_TRUE(settings.busy());
  ASSERT_TRUE(test::awaitFinished(done));
  EXPECT_EQ(failureOfFuture(done), QString());
  EXPECT_EQ(channel.calls, QList<AppIconVariant>{AppIconVariant::White});
  EXPECT_EQ(settings.variant(), AppIconVariant::White);
  EXPECT_FALSE(settings.busy());
  EXPECT_EQ(SettingsStore::read(AppIconSettings::kKey), QStringLiteral("white"));
}

TEST(AppIconSelect, TheCurrentVariantSendsNothing) {
  test::SettingsSandbox sandbox;
  FakeChannel channel;
  AppIconSettings settings(channel.apply());
  // Black is the variant a new object starts with, even without load(), so this choice changes
  // nothing; its future must still finish.
  ASSERT_TRUE(test::awaitFinished(settings.select(AppIconVariant::Black)));
  EXPECT_TRUE(channel.calls.isEmpty());
}

TEST(AppIconSelect, AFailingChannelPutsTheOldIconBackAndPassesTheErrorOn) {
  test::SettingsSandbox sandbox;
  FakeChannel channel;
  channel.failing = {AppIconVariant::A4};
  AppIconSettings settings(channel.apply());
  const QFuture<void> done = settings.select(AppIconVariant::A4);
  ASSERT_TRUE(test::awaitFinished(done));
  EXPECT_EQ(failureOfFuture(done), QStringLiteral("App-icoon kon niet worden geladen."));
  // The second call is the restore, which succeeds because only A4 is set to fail. The extra
  // parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(channel.calls, (QList<AppIconVariant>{AppIconVariant::A4, AppIconVariant::Black}));
  EXPECT_EQ(settings.variant(), AppIconVariant::Black);
  EXPECT_FALSE(settings.busy());
  // The sandbox started without a value, so an absent key shows that the refused choice was not
  // left in the store.
  EXPECT_EQ(SettingsStore::read(AppIconSettings::kKey), std::nullopt);
}

TEST(AppIconSelect, AStoreThatRefusesPutsTheOldIconBack) {
  test::SettingsSandbox sandbox;
  // No folder can be made under /proc, not even by root, so the write fails while the channel
  // still accepts the icon.
  SettingsStore::setFolderForTesting(QStringLiteral("/proc/folvane-unwritable"));
  FakeChannel channel;
  AppIconSettings settings(channel.apply());
  const QFuture<void> done = settings.select(AppIconVariant::White);
  ASSERT_TRUE(test::awaitFinished(done));
  EXPECT_EQ(failureOfFuture(done), QStringLiteral("Logokeuze kon niet worden bewaard."));
  // White reached the channel before the store refused it, so Black has to be sent again to undo
  // it.
  EXPECT_EQ(channel.calls, (QList<AppIconVariant>{AppIconVariant::White, AppIconVariant::Black}));
  EXPECT_EQ(settings.variant(), AppIconVariant::Black);
}

TEST(AppIconSelect, ASecondChoiceWhileTheFirstRunsIsIgnored) {
  test::SettingsSandbox sandbox;
  FakeChannel channel;
  channel.answerLater = true;
  AppIconSettings settings(channel.apply());
  const QFuture<void> first = settings.select(AppIconVariant::White);
  // The promise exists only once the channel has been called, and finish() below needs it.
  ASSERT_TRUE(test::spinUntil([&] { return channel.pending != nullptr; }));
  const QFuture<void> second = settings.select(AppIconVariant::A4);
  // The second choice is dropped, not queued: its future is finished while the first is still
  // open, and A4 never reaches the channel.
  EXPECT_TRUE(second.isFinished());
  channel.pending->finish();
  ASSERT_TRUE(test::awaitFinished(first));
  EXPECT_EQ(channel.calls, QList<AppIconVariant>{AppIconVariant::White});
  EXPECT_EQ(settings.variant(), AppIconVariant::White);
}

TEST(AppIconSelect, WithoutADesktopProgramTheChannelHasNoImplementation) {
  test::SettingsSandbox sandbox;
  AppIconSettings settings;  // the real appearance channel; nobody hosts it here
  const QFuture<void> done = settings.select(AppIconVariant::White);
  ASSERT_TRUE(test::awaitFinished(done));
  EXPECT_EQ(failureOfFuture(done), QStringLiteral("Geen implementatie gevonden voor methode setIcon op kanaal "
                                                  "nl.kestrow.folvane/appearance"));
}

}  // namespace
}  // namespace folvane::app
