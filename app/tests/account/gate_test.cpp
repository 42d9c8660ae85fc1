// The account gate and the sign-in dialog's cases, with the dialogs played
// by the test.
#include <QQuickItem>
#include <QQuickWindow>

#include "account/sign_in_fixture.h"
#include "core/account/account_gate.h"
#include "core/shell/local_profile.h"
#include "support/settings_sandbox.h"

namespace folvane::app::test {
namespace {

// Plays the user's side of the account gate. Tests connect an answer to the gate's dialog signals,
// ask for a permission with a screen object, and await the future that tells whether the action
// may go on. The base fixture supplies the signed-in state, the fake identity server and the
// clock; this one adds the gate and counters for dialogs and signature locks. An answer has to be
// connected before the gate is asked, because a sign-in request that nobody receives ends in a
// refusal.
class GateTest : public SignInFixture {
 protected:
  // The base comes first because the gate is built on `*auth`, which is created there. The name is
  // cleared because it is reached through static functions, and one left over would let comments
  // pass without a dialog.
  void SetUp() override {
    SignInFixture::SetUp();
    LocalProfile::setName(std::nullopt);
    gate = std::make_unique<AccountGate>(*auth);
    gate->setLockSigner([this] { ++locks; });
    screen = std::make_unique<QObject>();
  }
  // Reverse order of SetUp: the gate goes while the `auth` it was built on still exists. The name
  // is cleared while the settings sandbox is still alive, since members are destroyed only after
  // TearDown.
  void TearDown() override {
    gate.reset();
    LocalProfile::setName(std::nullopt);
    SignInFixture::TearDown();
  }
  // The dialog the gate asked for, answered by `answer` when it opens.
  void answerSignIn(std::function<void(SignInDialogModel*)> answer) {
    // Receiver and context are the gate itself, so the connection ends with it, and the answer
    // runs inside the gate's emit. A second call adds a receiver and does not replace the first.
    QObject::connect(gate.get(), &AccountGate::signInRequested, gate.get(), [this, answer](SignInDialogModel* d) {
      ++signInDialogs;
      lastKind = d->kind();
      answer(d);
    });
  }
  void answerName(std::function<void(NameDialogModel*)> answer) {
    QObject::connect(gate.get(), &AccountGate::nameRequested, gate.get(), [this, answer](NameDialogModel* d) {
      ++nameDialogs;
      answer(d);
    });
  }

  // Declared ahead of the gate, so it is constructed earlier and destroyed later. The profile name
  // ends up in these settings.
  SettingsSandbox settings;
  std::unique_ptr<AccountGate> gate;
  // Stands for the screen that asks. The gate gets the raw pointer, so resetting this plays a
  // screen that is closed while a request is pending.
  std::unique_ptr<QObject> screen;
  int locks = 0;
  int signInDialogs = 0;
  int nameDialogs = 0;
  QString lastKind;
};

TEST_F(GateTest, CommentsAskForANameOnlyWithoutAnyAuthor) {
  answerName([](NameDialogModel* d) { d->cancel(); });
  EXPECT_FALSE(await(gate->ensure(screen.get(), Permission::comment)));
  EXPECT_EQ(nameDialogs, 1);
  EXPECT_EQ(LocalProfile::name(), std::nullopt);
  // The refusal must not be remembered either: an empty or placeholder entry in the settings could
  // pass for a name next time.
  EXPECT_FALSE(SettingsStore::read(LocalProfile::kKey).has_value());

  // Without this the cancelling receiver would still be connected and run ahead of the saving one,
  // closing the same dialog and counting it twice.
  QObject::disconnect(gate.get(), &AccountGate::nameRequested, nullptr, nullptr);
  answerName([](NameDialogModel* d) {
    EXPECT_FALSE(d->canSave(QStringLiteral("   ")));
    d->save(QStringLiteral("   "));  // ignored: nothing to save
    EXPECT_FALSE(d->isClosed());
    // Surrounding spaces are stripped before the name is kept, so the checks below expect "Piet
    // Jansen" in both the profile and the settings.
    d->save(QStringLiteral("  Piet Jansen  "));
  });
  EXPECT_TRUE(await(gate->ensure(screen.get(), Permission::comment)));
  EXPECT_EQ(LocalProfile::name(), QStringLiteral("Piet Jansen"));
  EXPECT_EQ(SettingsStore::read(LocalProfile::kKey), QStringLiteral("Piet Jansen"));
  // With a name no dialog comes.
  EXPECT_TRUE(await(gate->ensure(screen.get(), Permission::comment)));
  EXPECT_EQ(nameDialogs, 2);
  EXPECT_EQ(signInDialogs, 0);
}

TEST_F(GateTest, WithAnAccountCommentsNeedNoName) {
  // Cancelling makes an unexpected dialog show up as a refused permission instead of leaving the
  // future open.
  answerName([](NameDialogModel* d) { d->cancel(); });
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  EXPECT_TRUE(await(gate->ensure(screen.get(), Permission::comment)));
  EXPECT_EQ(nameDialogs, 0);
}

TEST_F(GateTest, ALapsedCheckIsRenewedByARefreshWithoutADialog) {
  answerSignIn([](SignInDialogModel* d) { d->dismiss(); });
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  // The clock counts microseconds: 8 * 24 * 3600 * 1000000 = 691200000000, too large for 32 bits,
  // so the cast on the first factor makes the whole product 64-bit.
  now += qint64(8) * 24 * 3600 * 1000000;
  EXPECT_FALSE(auth->can(Permission::sendForSigning));
  // The account is still there and only its confirmation is too old, so the gate can renew it with
  // the stored refresh token. A dialog would have been dismissed and given false.
  EXPECT_TRUE(await(gate->ensure(screen.get(), Permission::sendForSigning)));
  EXPECT_EQ(signInDialogs, 0);
  EXPECT_TRUE(auth->can(Permission::sendForSigning));
}

TEST_F(GateTest, AScreenGoneDuringTheTokenRequestGetsNoDialog) {
  answerSignIn([](SignInDialogModel* d) { d->dismiss(); });
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  now += qint64(8) * 24 * 3600 * 1000000;
  // The refresh has to fail, otherwise the gate would grant the permission and the question of a
  // dialog would not arise. The delay keeps the request running while the screen is destroyed.
  idp.tokenAnswers.push_back(ScriptedResponse::json(500, R"({"error":"server_error"})"));
  idp.tokenDelayMs = 200;
  const auto ensured = gate->ensure(screen.get(), Permission::sendForSigning);
  screen.reset();
  EXPECT_FALSE(await(ensured));
  EXPECT_EQ(signInDialogs, 0);
}

TEST_F(GateTest, SigningInWithoutTheRoleTurnsTheDialogIntoNoRole) {
  idp.person.roles = {QStringLiteral("Handtekening.Plaatsen")};
  SignInDialogModel* open = nullptr;
  // Only keeps the pointer, so the dialog stays open and the test can press its buttons step by
  // step.
  answerSignIn([&](SignInDialogModel* d) { open = d; });
  const auto ensured = gate->ensure(screen.get(), Permission::sendForSigning);
  ASSERT_TRUE(folvane::test::spinUntil([&] { return open != nullptr; }));
  EXPECT_EQ(open->kind(), QStringLiteral("signIn"));
  EXPECT_EQ(open->title(), QStringLiteral("Aanmelden met Kestrow"));
  EXPECT_EQ(open->body(), QStringLiteral("Om documenten te laten ondertekenen heb je een Kestrow-account nodig. Je "
                                         "meldt je aan met je werkaccount van Microsoft; daarna staat je naam bij "
                                         "alles wat je plaatst."));
  EXPECT_EQ(open->dismissText(), QStringLiteral("Annuleren"));
  EXPECT_EQ(open->primaryText(), QStringLiteral("Aanmelden"));
  open->primary();
  EXPECT_TRUE(open->signingIn());
  // Both conditions are needed: an account alone does not show that the sign-in run is over. The
  // settle after it gives the dialog time to react to the result.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return auth->signedIn() && !auth->signingIn(); }, 20000));
  folvane::test::settle();
  EXPECT_FALSE(open->isClosed());
  EXPECT_EQ(open->kind(), QStringLiteral("noRole"));
  EXPECT_EQ(open->title(), QStringLiteral("Geen toestemming"));
  EXPECT_EQ(open->body(),
            QStringLiteral("Je bent aangemeld als Anna de Vries, maar je account heeft geen toestemming om documenten "
                           "te laten ondertekenen. Vraag je beheerder om je de rol \"Ondertekenen.Versturen\" te "
                           "geven in de Enterprise app \"Kestrow API\"."));
  EXPECT_EQ(open->dismissText(), QStringLiteral("Sluiten"));
  EXPECT_EQ(open->primaryText(), QStringLiteral("Ander account"));
  // "Ander account": sign out, lock the signatures, sign in again.
  idp.person.roles.append(QStringLiteral("Ondertekenen.Versturen"));
  open->primary();
  EXPECT_TRUE(await(ensured));
  // One lock for two sign-ins: it belongs to the sign-out between them, not to signing in. The
  // browser was opened once per attempt.
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(idp.opened.size(), 2);
}

TEST_F(GateTest, CancellingWhileTheBrowserRunsClosesWithFalse) {
  // Reports an opened browser but follows no redirect, so the sign-in keeps waiting until it is
  // cancelled.
  auth->transport().setBrowserOpener([](const QUrl&) { return true; });
  SignInDialogModel* open = nullptr;
  answerSignIn([&](SignInDialogModel* d) { open = d; });
  const auto signedIn = gate->signIn(screen.get());
  // No spinning here: `signIn` emits its request before it returns, while `ensure` may first have
  // to wait for a token request.
  ASSERT_TRUE(open);
  open->signIn();
  EXPECT_TRUE(open->signingIn());
  open->signIn();  // disabled while running: no second sign-in
  open->dismiss();
  EXPECT_FALSE(await(signedIn));
  // Dismissing closes the dialog and also cancels the running sign-in, which would otherwise keep
  // the service busy.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !auth->signingIn(); }));
}

TEST_F(GateTest, DialogCasesAndTexts) {
  // Plain sign-in text with the mail domain; a stale account; errors.
  SignInDialogModel plain(*auth, std::nullopt, {});
  EXPECT_EQ(plain.body(), QStringLiteral("Meld je aan met je werkaccount van Microsoft (bijv. naam@bedrijf.nl). "
                                         "Daarmee kun je handtekeningen plaatsen, documenten laten ondertekenen en "
                                         "opmerkingen plaatsen; je naam staat bij alles wat je plaatst."));
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  // Exactly seven days after the confirmation already counts as stale, so the limit itself falls
  // on the lapsed side.
  now += qint64(7) * 24 * 3600 * 1000000;
  SignInDialogModel stale(*auth, Permission::sendForSigning, {});
  EXPECT_EQ(stale.kind(), QStringLiteral("stale"));
  EXPECT_EQ(stale.title(), QStringLiteral("Opnieuw aanmelden"));
  EXPECT_EQ(stale.body(), QStringLiteral("Je aanmelding is te lang niet bevestigd. Meld je opnieuw aan om documenten "
                                         "te laten ondertekenen."));
  // With a permission that needs no role an account never shows no-role.
  SignInDialogModel comment(*auth, Permission::comment, {});
  EXPECT_EQ(comment.kind(), QStringLiteral("signIn"));
  // A failed sign-in shows its message and stays open; a new attempt clears it.
  idp.authorizeError = QStringLiteral("server_error");
  stale.signIn();
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !stale.errorText().isEmpty(); }, 20000));
  EXPECT_EQ(stale.errorText(), QStringLiteral("Aanmelden mislukt (server_error)"));
  EXPECT_FALSE(stale.isClosed());
  idp.authorizeError.clear();
  stale.signIn();
  // The old message has to go at the start of the attempt, before any answer has come, so this is
  // checked without waiting.
  EXPECT_TRUE(stale.errorText().isEmpty());
  ASSERT_TRUE(folvane::test::spinUntil([&] { return stale.isClosed(); }, 20000));
}

TEST_F(GateTest, NotConfiguredSaysSoInTheDialog) {
  // Replaces the fixture's services with an empty set. It must exist before
  // `AuthConfig::current()` is read on the next line.
  TestServicesFile bare({});
  KestrowAuth unconfigured(AuthConfig::current(), SecureTokenStore(*store));
  SignInDialogModel dialog(unconfigured, std::nullopt, {});
  dialog.signIn();
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !dialog.errorText().isEmpty(); }));
  EXPECT_EQ(dialog.errorText(), QStringLiteral("Aanmelden is in deze versie van de app niet ingesteld."));
}

TEST_F(GateTest, SignOutFromTheMenuLocksTheSignatures) {
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  gate->signOut();
  // The lock is the last step waited for, so by then the account and its stored record must both
  // be gone.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return locks == 1; }));
  EXPECT_FALSE(auth->signedIn());
  EXPECT_FALSE(store->read(SecureTokenStore::key()).has_value());
}

TEST_F(GateTest, TheMenuRowsShowWhatTheAccountMayDoNow) {
  ASSERT_EQ(await(auth->signIn()), SignInResult::ok);
  // Reads the rows anew at each call, because the same account gives other flags once the clock
  // has moved.
  const auto granted = [this] {
    QList<bool> flags;
    for (const QVariant& row : gate->permissionRows()) flags.append(row.toMap().value("granted").toBool());
    return flags;
  };
  EXPECT_EQ(gate->permissionRows().value(1).toMap().value("label").toString(), QStringLiteral("Laten ondertekenen"));
  EXPECT_EQ(granted(), (QList<bool>{true, true, true}));
  now += qint64(7) * 24 * 3600 * 1000000;
  // After seven days only the middle row, sending for signing, is lost; the other two do not
  // depend on a recent confirmation.
  EXPECT_EQ(granted(), (QList<bool>{true, false, true}));
  // "Anna de Vries" becomes "AV": the lower-case "de" gives no letter.
  EXPECT_EQ(gate->initials(auth->displayName()), QStringLiteral("AV"));
}

TEST_F(GateTest, WithoutADialogHostTheGateRefuses) {
  // No answer is connected in this test. Sending needs an account and so a dialog, which gives
  // false; placing a signature passes without one.
  EXPECT_FALSE(await(gate->ensure(screen.get(), Permission::sendForSigning)));
  EXPECT_TRUE(await(gate->ensure(screen.get(), Permission::placeSignature)));
}

}  // namespace
}  // namespace folvane::app::test
