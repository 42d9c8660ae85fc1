// The signature panel's logic with a real library, a fake identity check
// and a session on a stand-in document: names, badges, arming and disarming,
// deleting, the lock, and failures of the library shown as notices.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/shell/notice_queue.h"
#include "core/signatures/sign_panel_model.h"
#include "core/signatures/signature_forms.h"
#include "core/signatures/signature_store.h"
#include "edit_session/session_fixture.h"
#include "fake_presence.h"
#include "vault_fixture.h"

namespace folvane::app::test {
namespace {

// Drives the panel model the way its view would, by tapping cards, creating, removing and
// unlocking, and reads the outcome from the session, the store and the notice queue. A saved
// signature passes the gate and then the identity check before the session is armed; a new one
// comes from the pad, is stored and is armed without that check. The store, the check and the
// session belong to the fixture and are shared by the models panel() makes, so a check answered
// for one model also counts for the next. Much of this finishes in the event loop, hence the waits
// between an action and its expectation.
Signature inkNamed(const QString& name) {
  return *SignatureForms::fromRaw(Qt::black, name, {{QPointF(0, 0), QPointF(40, 10)}}, 3.2);
}

class SignPanelTest : public ::testing::Test {
 protected:
  SignPanelTest() {
    // The library is loaded before a test adds to it; an add on a library that failed to load is
    // refused.
    EXPECT_TRUE(finished(store.load()));
  }
  // The callbacks capture the fixture and read gateAnswer and padResult when they are called, so a
  // test can change those after the model is built. A model must not outlive the fixture.
  std::unique_ptr<SignPanelModel> panel() {
    SignPanelModel::Services services;
    services.store = &store;
    services.auth = &auth;
    services.ensure = [this](QObject*) {
      ++gateCalls;
      return succeeded(gateAnswer);
    };
    services.showPad = [this](QObject*, const QString& suggested) {
      suggestions.append(suggested);
      return succeeded(padResult);
    };
    auto model = std::make_unique<SignPanelModel>(services);
    model->setSession(on.session.get());
    model->setNoticesObject(&notices);
    return model;
  }
  // A failed ASSERT in here leaves this helper but not the test that called it.
  void addStored(int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(errorOf(store.add(inkNamed(QStringLiteral("S%1").arg(i)))), QString());
  }
  // The placeholder stands for something armed that is not a signature, so that a comparison with
  // an id fails instead of looking like nothing armed.
  std::optional<QString> armedId() {
    if (!on.session->armed()) return std::nullopt;
    if (const auto* a = std::get_if<ArmedSignature>(&*on.session->armed())) return a->signature.id;
    return QStringLiteral("<anders>");
  }

  // The order of these members matters: the vault is built on the secure store and the library on
  // the vault, and destruction runs the other way round.
  SandboxedSecureStore secure;
  SecureVault vault{std::make_shared<PlatformVaultKeyStore>(secure.store)};
  SignatureStore store{[this] { return secure.sandbox.path(); }, vault};
  std::shared_ptr<FakePresence> presence = std::make_shared<FakePresence>();
  SignerAuth auth{presence};
  SessionOn on;
  NoticeQueue notices;
  bool gateAnswer = true;
  int gateCalls = 0;
  QStringList suggestions;
  std::optional<Signature> padResult;
};

TEST_F(SignPanelTest, SuggestedNamesFollowTheLibrarySize) {
  EXPECT_EQ(SignPanelModel::suggestedName(0), QStringLiteral("Handtekening"));
  EXPECT_EQ(SignPanelModel::suggestedName(1), QStringLiteral("Paraaf"));
  // From two signatures on, the name carries the size plus one: 2 gives 3, and the three stored
  // below give 4.
  EXPECT_EQ(SignPanelModel::suggestedName(2), QStringLiteral("Handtekening 3"));
  addStored(3);
  auto model = panel();
  ASSERT_TRUE(finished(model->createNew()));
  EXPECT_EQ(suggestions, QStringList{QStringLiteral("Handtekening 4")});
}

TEST_F(SignPanelTest, FirstNineCardsHaveBadges) {
  addStored(10);
  auto model = panel();
  ASSERT_EQ(model->rowCount(), 10);
  EXPECT_EQ(model->data(model->index(0), SignPanelModel::BadgeRole).toString(), QStringLiteral("1"));
  EXPECT_EQ(model->data(model->index(8), SignPanelModel::BadgeRole).toString(), QStringLiteral("9"));
  // Badges are the row plus one and stand for a digit key, so row 8 shows 9 and row 9 has no
  // single digit left.
  EXPECT_EQ(model->data(model->index(9), SignPanelModel::BadgeRole).toString(), QString());
  EXPECT_EQ(model->hint(), QStringLiteral("Kies er een en klik op de pagina. Of druk op het cijfer."));
}

TEST_F(SignPanelTest, CardTapArmsAfterTheCheckAndTapOnTheArmedOneDisarms) {
  addStored(2);
  auto model = panel();
  model->tapCard(0);
  // Lets the queued work run until the check has been asked; until it is answered below, nothing
  // may be armed.
  folvane::test::settle();
  ASSERT_EQ(presence->reasons, QStringList{SignerAuth::defaultReason()});
  presence->answer(true);
  ASSERT_TRUE(spinUntil([&] { return armedId().has_value(); }));
  EXPECT_EQ(armedId(), store.items()[0].id);
  EXPECT_TRUE(model->data(model->index(0), SignPanelModel::ArmedRole).toBool());

  // Within the window the other card arms at once.
  model->tapCard(1);
  ASSERT_TRUE(spinUntil([&] { return armedId() == store.items()[1].id; }));
  EXPECT_EQ(presence->reasons.size(), 1);

  model->tapCard(1);
  // Disarming happens within the tap itself, so there is no wait here.
  EXPECT_FALSE(on.session->isArmed());
}

TEST_F(SignPanelTest, CompactFormClosesTheSheetAfterArming) {
  addStored(1);
  presence->autoAnswer = true;
  auto model = panel();
  model->setCompact(true);
  // The spy is connected before the tap, so a signal sent at once is counted too.
  QSignalSpy close(model.get(), &SignPanelModel::closeSheet);
  model->tapCard(0);
  ASSERT_TRUE(spinUntil([&] { return close.count() == 1; }));
}

TEST_F(SignPanelTest, RefusedCheckShowsItsTextAndArmsNothing) {
  addStored(1);
  auto model = panel();
  presence->setUp = false;
  EXPECT_FALSE(resultOf(model->armSaved(store.items()[0])));
  EXPECT_EQ(notices.current(), QStringLiteral("Stel een vingerafdruk in om je handtekeningen te gebruiken."));
  EXPECT_FALSE(on.session->isArmed());
  gateAnswer = false;
  // The device is ready again, which leaves the closed gate as the only thing that can refuse. The
  // empty list of reasons afterwards shows that neither attempt got as far as asking the user.
  presence->setUp = true;
  EXPECT_FALSE(resultOf(model->armSaved(store.items()[0])));
  EXPECT_TRUE(presence->reasons.isEmpty());
}

TEST_F(SignPanelTest, DeletingTheArmedSignatureDisarmsFirst) {
  addStored(2);
  presence->autoAnswer = true;
  auto model = panel();
  // A copy, because the list no longer holds this entry once it is removed.
  const QString id = store.items()[1].id;
  ASSERT_TRUE(resultOf(model->armSaved(store.items()[1])));
  std::optional<bool> armedAtRemoval;
  QObject::connect(&store, &SignatureStore::changed, [&] {
    // Keeps the state at the first change signal only. An unset value does not equal false, so the
    // check below also fails if the signal never came.
    if (!armedAtRemoval) armedAtRemoval = on.session->isArmed();
  });
  EXPECT_EQ(model->deleteTitle(1), QStringLiteral("\"S1\" verwijderen?"));
  ASSERT_TRUE(finished(model->remove(id)));
  EXPECT_EQ(armedAtRemoval, false);
  EXPECT_EQ(store.items().size(), 1);
  EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(SignPanelTest, NewSignatureIsStoredAndArmedWithoutACheck) {
  padResult = inkNamed(QStringLiteral("Handtekening"));
  auto model = panel();
  EXPECT_EQ(model->hint(), QStringLiteral("Teken je handtekening één keer. Daarna zet je hem met één klik neer."));
  ASSERT_TRUE(finished(model->createNew()));
  EXPECT_EQ(store.items().size(), 1);
  // The id given at the pad survives storing, which lets the armed signature be matched to its
  // card.
  EXPECT_EQ(armedId(), padResult->id);
  EXPECT_TRUE(presence->reasons.isEmpty());
  // A closed pad stores nothing.
  padResult.reset();
  ASSERT_TRUE(finished(model->createNew()));
  EXPECT_EQ(store.items().size(), 1);
}

TEST_F(SignPanelTest, LockOpensAtOnceWithinTheWindowAndCancelLeavesNoError) {
  presence->autoAnswer = false;  // the user cancels
  auto locked = panel();
  EXPECT_FALSE(locked->open());
  locked->start();
  // Waits for busy() and not for open(), since a cancelled check ends with the panel still closed.
  ASSERT_TRUE(spinUntil([&] { return !locked->busy(); }));
  EXPECT_EQ(presence->reasons, QStringList{SignerAuth::panelReason()});
  EXPECT_FALSE(locked->open());
  EXPECT_EQ(locked->error(), QString());

  // A device without a fingerprint does leave an error text, unlike a cancel, and the successful
  // unlock further on must clear it.
  presence->setUp = false;
  locked->unlock();
  ASSERT_TRUE(spinUntil([&] { return !locked->busy(); }));
  EXPECT_EQ(locked->error(), QStringLiteral("Stel een vingerafdruk in om je handtekeningen te gebruiken."));

  presence->setUp = true;
  presence->autoAnswer = true;
  locked->unlock();
  ASSERT_TRUE(spinUntil([&] { return locked->open(); }));
  EXPECT_EQ(locked->error(), QString());

  // A panel opened within the window shows the cards without asking.
  const qsizetype asked = presence->reasons.size();
  auto second = panel();
  second->start();
  folvane::test::settle();
  EXPECT_TRUE(second->open());
  EXPECT_EQ(presence->reasons.size(), asked);

  // Locking closes both.
  auth.lock();
  // Both panels follow the same SignerAuth, and both are closed as soon as lock() returns.
  EXPECT_FALSE(locked->open());
  EXPECT_FALSE(second->open());
}

TEST_F(SignPanelTest, FailedLibraryRefusesAddAsANoticeAndSaysSoInTheHint) {
  addStored(1);
  const QString file = QDir(secure.sandbox.path()).filePath(QStringLiteral("signatures.bin"));
  QByteArray bytes = fileBytes(file);
  // The third byte from the end lies in the 16-byte tag, so the file keeps its size and magic but
  // no longer decrypts.
  bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x01);
  writeBytes(file, bytes);

  SignatureStore damaged([this] { return secure.sandbox.path(); }, vault);
  // The load finishes normally even though the library is damaged; the failure is told by
  // loadFailed().
  ASSERT_TRUE(finished(damaged.load()));
  ASSERT_TRUE(damaged.loadFailed());
  SignPanelModel::Services services;
  services.store = &damaged;
  services.auth = &auth;
  // Gate and pad both cooperate here, so the refusal can come only from the store.
  services.ensure = [](QObject*) { return succeeded(true); };
  services.showPad = [](QObject*, const QString&) {
    return succeeded(std::optional<Signature>(inkNamed(QStringLiteral("Nieuw"))));
  };
  SignPanelModel model(services);
  model.setSession(on.session.get());
  model.setNoticesObject(&notices);
  EXPECT_EQ(model.hint(), SignatureStore::loadFailedText());
  EXPECT_TRUE(model.hintIsError());

  ASSERT_TRUE(finished(model.createNew()));
  EXPECT_EQ(notices.current(), SignatureStore::loadFailedText());
  EXPECT_FALSE(on.session->isArmed());
  EXPECT_EQ(fileBytes(file), bytes);
  // Clears the first notice, so that the same text below must come from the removal.
  notices.dismiss();
  ASSERT_TRUE(finished(model.remove(QStringLiteral("x"))));
  EXPECT_EQ(notices.current(), SignatureStore::loadFailedText());
}

// The viewer's digit keys arm through the one model that answers them for
// the viewer's session; a plain panel, another session or a closed viewer
// answers nothing.
TEST_F(SignPanelTest, DigitKeysReachOnlyTheKeysModelOfTheirSession) {
  auto plain = panel();
  EXPECT_EQ(SignPanelModel::keysFor(on.session.get()), nullptr);
  auto keys = panel();
  keys->setKeys(true);
  EXPECT_EQ(SignPanelModel::keysFor(on.session.get()), keys.get());
  EXPECT_EQ(SignPanelModel::keysFor(nullptr), nullptr);
  keys->setSession(nullptr);
  EXPECT_EQ(SignPanelModel::keysFor(on.session.get()), nullptr);
  // The session is given back first, so that the empty answer after the reset is due to the model
  // being gone and not to its missing session.
  keys->setSession(on.session.get());
  keys.reset();
  EXPECT_EQ(SignPanelModel::keysFor(on.session.get()), nullptr) << "a model that is gone is forgotten";
}

}  // namespace
}  // namespace folvane::app::test
