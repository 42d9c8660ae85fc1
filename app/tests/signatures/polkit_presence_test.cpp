// The password check through polkit against a stand-in authority on a
// private message bus, and the device's check that chooses between the
// fingerprint reader and the password: what the authority is asked, its
// answers, what is missing when nothing can ask, and the signature library's
// lock on top of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/shell/notice_queue.h"
#include "core/signatures/fprint_presence.h"
#include "core/signatures/platform_presence.h"
#include "core/signatures/polkit_presence.h"
#include "core/signatures/sign_panel_model.h"
#include "core/signatures/signature_store.h"
#include "core/signatures/signer_auth.h"
#include "support/fake_fprintd.h"
#include "support/polkit_authority_standin.h"
#include "vault_fixture.h"

namespace folvane::app::test {
namespace {

using folvane::test::PolkitAuthorityStandin;
using Answer = PolkitAuthorityStandin::Answer;
using Missing = PolkitPresence::Missing;

class PolkitPresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address.isEmpty());
    ASSERT_TRUE(bus.serve(fprintd));
    ASSERT_TRUE(bus.serve(authority, QStringLiteral("/org/freedesktop/PolicyKit1"), PolkitPresence::service()));
  }

  folvane::test::PrivateBus bus;
  folvane::test::FakeFprintd fprintd;
  PolkitAuthorityStandin authority;
};

TEST_F(PolkitPresenceTest, AsksTheAuthorityForTheProgramsActionWithUserInteraction) {
  PolkitPresence presence(bus.address);
  EXPECT_TRUE(resultOf(presence.available()));
  const struct {
    Answer answer;
    bool want;
  } cases[] = {{Answer::authorized, true}, {Answer::refused, false}, {Answer::dismissed, false}};
  for (const auto& c : cases) {
    authority.answer = c.answer;
    EXPECT_EQ(resultOf(presence.request(QStringLiteral("r"))), c.want) << int(c.answer);
    EXPECT_EQ(presence.missing(), Missing::nothing);
  }
  ASSERT_EQ(authority.checks.size(), 3);
  const PolkitAuthorityStandin::Check& check = authority.checks.last();
  EXPECT_EQ(check.action, QStringLiteral("nl.kestrow.folvane.confirm-signer"));
  EXPECT_EQ(check.flags, 1u) << "AllowUserInteraction";
  EXPECT_EQ(check.subjectKind, QStringLiteral("unix-process"));
  EXPECT_EQ(check.pid, uint(::getpid()));
}

// The action id the code asks for is the one the policy file installed
// with the program declares, and it asks for the user's own password.
TEST(PolkitPolicyFile, DeclaresTheActionWithAuthSelf) {
  QFile file(QStringLiteral(FOLVANE_SOURCE_DIR "/runner/nl.kestrow.folvane.policy"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString policy = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(policy.contains(QStringLiteral("<action id=\"") + PolkitPresence::actionId() + QStringLiteral("\">")));
  for (const char* tag : {"allow_any", "allow_inactive", "allow_active"}) {
    const QString t = QString::fromLatin1(tag);
    EXPECT_TRUE(policy.contains(QStringLiteral("<%1>auth_self</%1>").arg(t))) << tag;
  }
}

// The library's lock on the device's check: the fingerprint when a finger
// is enrolled, else the password; the set-up text only when neither asks.
TEST_F(PolkitPresenceTest, TheLibraryUnlocksOnTheCheckThatCanAsk) {
  SandboxedSecureStore secure;
  SecureVault vault{std::make_shared<PlatformVaultKeyStore>(secure.store)};
  SignatureStore store{[&] { return secure.sandbox.path(); }, vault};
  ASSERT_TRUE(finished(store.load()));

  struct Case {
    const char* what;
    bool reader;
    bool finger;
    bool authorityRuns;
    Answer answer;
    bool open;
    bool fingerprintAsked;
    bool passwordAsked;
    QString error;
  };
  const QString noAgent = QStringLiteral(
      "Start een polkit-agent (de wachtwoordvraag van je bureaublad) of stel een vingerafdruk in om je "
      "handtekeningen te gebruiken.");
  const QString noAction = QStringLiteral(
      "Installeer de polkit-actie van Folvane (sudo scripts/install-polkit-action) of stel een vingerafdruk in om je "
      "handtekeningen te gebruiken.");
  const QString noPolkit = QStringLiteral(
      "Stel een vingerafdruk in of installeer polkit (pakket polkitd) om je handtekeningen te gebruiken.");
  const Case cases[] = {
      {"a finger enrolled: the reader", true, true, true, Answer::refused, true, true, false, {}},
      {"no finger, password authorised", true, false, true, Answer::authorized, true, false, true, {}},
      {"no reader, password authorised", false, false, true, Answer::authorized, true, false, true, {}},
      {"password refused", false, false, true, Answer::refused, false, false, true, {}},
      {"password question dismissed", true, false, true, Answer::dismissed, false, false, true, {}},
      {"no agent to ask", false, false, true, Answer::noAgent, false, false, true, noAgent},
      {"action not installed", false, false, true, Answer::unknownAction, false, false, true, noAction},
      {"no authority", false, false, false, Answer::authorized, false, false, false, noPolkit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A bus of the case's own: with or without the authority on it.
    folvane::test::PrivateBus caseBus;
    folvane::test::FakeFprintd reader;
    PolkitAuthorityStandin polkit;
    reader.hasDevice = c.reader;
    if (!c.finger) reader.fingers.clear();
    polkit.answer = c.answer;
    ASSERT_TRUE(caseBus.serve(reader));
    if (c.authorityRuns) {
      ASSERT_TRUE(caseBus.serve(polkit, QStringLiteral("/org/freedesktop/PolicyKit1"), PolkitPresence::service()));
    }
    auto fingerprint = std::make_shared<FprintPresence>(caseBus.address);
    auto password = std::make_shared<PolkitPresence>(caseBus.address);
    SignerAuth auth(std::make_shared<PlatformPresence>(fingerprint, password));
    SignPanelModel::Services services;
    services.store = &store;
    services.auth = &auth;
    services.ensure = [](QObject*) { return succeeded(true); };
    SignPanelModel panel(services);
    NoticeQueue notices;
    panel.setNoticesObject(&notices);

    panel.unlock();
    ASSERT_TRUE(spinUntil([&] { return !panel.busy(); }, kWaitMs));
    EXPECT_EQ(panel.open(), c.open);
    EXPECT_EQ(auth.unlocked(), c.open);
    EXPECT_EQ(reader.calls.contains(QStringLiteral("VerifyStart any")), c.fingerprintAsked) << reader.calls.join(' ').toStdString();
    EXPECT_EQ(polkit.checks.size(), c.passwordAsked ? 1 : 0);
    EXPECT_EQ(panel.error(), c.error);
    // The button answers visibly: a text that says something is also a notice.
    if (!c.error.isEmpty()) EXPECT_EQ(notices.current(), c.error);
  }
}

}  // namespace
}  // namespace folvane::app::test
