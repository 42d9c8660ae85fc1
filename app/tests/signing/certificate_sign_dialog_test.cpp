// The certificate dialog's state against fakes of the core's calls and of
// the view's file and password dialogs: the order of the list, the first
// selection, why a certificate cannot sign, PFX imports, load failures, the
// trimmed answer, and work that finishes after the dialog closed.
#include <gtest/gtest.h>

#include <QPromise>

#include "core/signing/certificate_sign_dialog.h"
#include "signing/fake_signing_calls.h"

namespace folvane::app::test {
namespace {

// Tests CertificateSignDialog with time pinned to kNow, FakeSigningCalls supplying the lists and
// imports, and lambdas in place of the file and password dialogs. Most tests fill the fake first
// and then call shown(), which builds the dialog, keeps the future of show() in answer and waits
// for the load to end or fail. From there they select, import, sign or cancel, and read the
// outcome from the dialog's state, the fake's log or the answer. The last test skips shown() and
// holds the promises itself, to decide when a load or import finishes.
const QDateTime kNow = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime);

class SignDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { SigningClock::set([] { return kNow; }); }
  // The clock is set through a static call and would outlive the fixture, so the pinned time is
  // withdrawn after each test.
  void TearDown() override { SigningClock::set(nullptr); }

  PdfCertificate valid(const QString& id, const QString& name) {
    return certificateInfo(id, name, kNow.addYears(-1), kNow.addYears(1));
  }
  // The period ended one day before kNow, on 14 June 2026, so the date alone rules it out.
  PdfCertificate expired(const QString& id, const QString& name) {
    return certificateInfo(id, name, kNow.addYears(-2), kNow.addDays(-1));
  }

  // A dialog on the fake, shown and loaded.
  std::unique_ptr<CertificateSignDialog> shown() {
    auto dialog = std::make_unique<CertificateSignDialog>(CertificateSigning(fake.calls()));
    dialog->setFilePicker([] { return succeeded(std::optional<PickedFile>(PickedFile{"jan.pfx", std::nullopt, "pfx-bytes"})); });
    // The password is read when the dialog asks, not when the asker is set, and each file name
    // asked for is kept in askedFor.
    dialog->setPasswordAsker([this](const QString& name) {
      askedFor << name;
      return succeeded(password);
    });
    // Replaced by each call of shown(), so it belongs to the latest dialog.
    answer = dialog->show();
    // A failed load leaves loading() true, so the error text has to end the wait as well.
    EXPECT_TRUE(spinUntil([&] { return !dialog->loading() || !dialog->errorText().isEmpty(); }));
    return dialog;
  }

  static QStringList names(const CertificateSignDialog& dialog) {
    QStringList out;
    for (const SigningCertificate& c : dialog.certificates()) out << c.displayName();
    return out;
  }

  FakeSigningCalls fake;
  std::optional<QString> password = QStringLiteral("geheim");
  QStringList askedFor;
  QFuture<std::optional<CertificateChoice>> answer;
};

TEST_F(SignDialogTest, SortsUsableFirstThenByCodeUnits) {
  struct Case {
    QList<PdfCertificate> list;
    QStringList order;
    QString selected;  // empty: none
  };
  // Code units put "Z" (U+005A) before "a" (U+0061), and "(" (U+0028) before both. Being usable
  // outranks the name: in the third case Anna has expired and comes after Zeeman.
  const Case cases[] = {
      {{valid("1", "appel"), valid("2", "Zeeman")}, {"Zeeman", "appel"}, "Zeeman"},
      {{valid("1", "Éde"), valid("2", "Ede")}, {"Ede", "Éde"}, "Ede"},
      {{expired("1", "Anna"), valid("2", "Zeeman"), valid("3", "")},
       {"(naamloos certificaat)", "Zeeman", "Anna"},
       "(naamloos certificaat)"},
      {{expired("1", "Bert"), expired("2", "Anna")}, {"Anna", "Bert"}, ""},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    fake.list = c.list;
    auto dialog = shown();
    EXPECT_EQ(names(*dialog), c.order);
    const auto selected = dialog->selected();
    // With only expired certificates nothing is selected, although the list has tiles.
    EXPECT_EQ(selected ? selected->displayName() : QString(), c.selected);
    EXPECT_EQ(dialog->canSign(), !c.selected.isEmpty());
    // Depends on the list being empty, not on whether something in it can sign: two expired
    // certificates are not an empty store.
    EXPECT_EQ(dialog->emptyStore(), c.list.isEmpty());
  }
}

TEST_F(SignDialogTest, WhyNotNamesTheFirstReasonWithLocalDates) {
  const QDateTime from = kNow.addDays(5);
  const QDateTime until = kNow.addDays(-3);
  struct Case {
    PdfCertificate info;
    QString text;
  };
  // The first three pass false as the last argument, so the date reasons must win over the
  // purpose. With kNow on 15 June, the first text ends in 12-06-2026 and the second in 20-06-2026;
  // the third has good dates and gets the purpose text.
  const Case cases[] = {
      {certificateInfo("1", "a", kNow.addYears(-1), until, false),
       "Dit certificaat is verlopen op " + until.toLocalTime().toString("dd-MM-yyyy") + "."},
      {certificateInfo("2", "b", from, kNow.addYears(1), false),
       "Dit certificaat is pas geldig vanaf " + from.toLocalTime().toString("dd-MM-yyyy") + "."},
      {certificateInfo("3", "c", kNow.addYears(-1), kNow.addYears(1), false),
       "Dit certificaat is niet bedoeld voor handtekeningen."},
      {certificateInfo("4", "d", kNow.addYears(-1), kNow.addYears(1), true), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CertificateSignDialog::_whyNot(SigningCertificate(c.info, {}, {})), c.text);
  }
  EXPECT_EQ(CertificateSignDialog::_date(QDateTime(QDate(2027, 3, 5), QTime(23, 30), Qt::LocalTime)), "05-03-2027");
  // A UTC time just before midnight is shown on the local day.
  const QDateTime utc(QDate(2027, 3, 5), QTime(23, 30), Qt::UTC);
  // The expected day is converted the same way, so this holds in any time zone. In Amsterdam, one
  // hour ahead of UTC in early March, it is 00:30 the next day: 06-03-2027.
  EXPECT_EQ(CertificateSignDialog::_date(utc), utc.toLocalTime().toString("dd-MM-yyyy"));
}

TEST_F(SignDialogTest, TheSamePfxTwiceLeavesOneTileFirstAndSelected) {
  fake.list = {valid("a", "Anna"), valid("b", "Bert")};
  fake.imported = valid("p", "Piet");
  auto dialog = shown();
  for (int round = 1; round <= 2; ++round) {
    dialog->_pickPfx();
    // Waits for the log entry and for busy to end, so the second round starts only when the first
    // import is done.
    ASSERT_TRUE(spinUntil([&] { return fake.log.count("import pfx-bytes geheim") == round && !dialog->busy(); }));
  }
  // An import goes in front regardless of its name; sorted by name, Piet would be last.
  EXPECT_EQ(names(*dialog), QStringList({"Piet", "Anna", "Bert"}));
  EXPECT_EQ(dialog->selected()->id(), "p");
  EXPECT_EQ(askedFor, QStringList({"jan.pfx", "jan.pfx"}));
  EXPECT_TRUE(dialog->errorText().isEmpty());
  EXPECT_EQ(fake.log.count("import pfx-bytes geheim"), 2);
}

TEST_F(SignDialogTest, AnExpiredPfxIsAddedFirstButCannotSign) {
  fake.list = {valid("a", "Anna")};
  fake.imported = expired("p", "Piet");
  auto dialog = shown();
  dialog->_pickPfx();
  ASSERT_TRUE(spinUntil([&] { return names(*dialog).size() == 2 && !dialog->busy(); }));
  EXPECT_EQ(names(*dialog).first(), "Piet");
  // An import is selected even when it cannot sign, unlike at loading, where an expired
  // certificate is passed over. The error text then gives the reason.
  EXPECT_EQ(dialog->selected()->id(), "p");
  EXPECT_EQ(dialog->errorText(),
            "Dit certificaat is verlopen op " + kNow.addDays(-1).toString("dd-MM-yyyy") + ".");
  EXPECT_FALSE(dialog->canSign());
}

TEST_F(SignDialogTest, AWrongPasswordShowsTheCoresTextAndAddsNothing) {
  fake.list = {valid("a", "Anna")};
  fake.importFailure = QStringLiteral("PDF-fout: het wachtwoord van het certificaatbestand klopt niet");
  auto dialog = shown();
  dialog->_pickPfx();
  ASSERT_TRUE(spinUntil([&] { return !dialog->errorText().isEmpty(); }));
  // The text is shown unchanged, whereas a failed load gets a prefix of its own.
  EXPECT_EQ(dialog->errorText(), *fake.importFailure);
  EXPECT_EQ(names(*dialog), QStringList({"Anna"}));
  EXPECT_FALSE(dialog->busy());
}

TEST_F(SignDialogTest, NoPasswordOrNoFileStopsTheImport) {
  fake.list = {valid("a", "Anna")};
  // An empty optional means that no password was given, which differs from an empty password.
  password.reset();
  auto dialog = shown();
  dialog->_pickPfx();
  // A stopped import gives no result to wait for, so pending events are run before checking.
  folvane::test::settle();
  EXPECT_EQ(askedFor.size(), 1);
  dialog->setFilePicker([] { return succeeded(std::optional<PickedFile>{}); });
  dialog->_pickPfx();
  folvane::test::settle();
  EXPECT_EQ(askedFor.size(), 1) << "no file, no password asked";
  EXPECT_FALSE(fake.log.join(" ").contains("import"));
}

TEST_F(SignDialogTest, ALoadFailureShowsItsTextAndKeepsLoading) {
  fake.listFailure = QStringLiteral("systeemfout -8174");
  auto dialog = shown();
  EXPECT_EQ(dialog->errorText(), "Certificaten lezen mislukt: systeemfout -8174");
  // Loading stays on after a failure, with the error text beside it.
  EXPECT_TRUE(dialog->loading());
  EXPECT_FALSE(dialog->canSign());
}

TEST_F(SignDialogTest, TheAnswerHoldsTheTrimmedFields) {
  struct Case {
    QString reason, location;
    std::optional<QString> wantReason, wantLocation;
  };
  // A field with nothing but spaces becomes no value, not an empty string; the two cases try this
  // on each field in turn.
  const Case cases[] = {
      {"  akkoord  ", "   ", QStringLiteral("akkoord"), std::nullopt},
      {"", " Utrecht", std::nullopt, QStringLiteral("Utrecht")},
  };
  fake.list = {valid("a", "Anna")};
  for (const Case& c : cases) {
    auto dialog = shown();
    dialog->setReason(c.reason);
    dialog->setLocation(c.location);
    dialog->_sign();
    ASSERT_TRUE(awaitFinished(answer));
    const auto choice = answer.result();
    ASSERT_TRUE(choice);
    // The test selects nothing itself: loading already chose the first usable certificate.
    EXPECT_EQ(choice->certificate.id(), "a");
    EXPECT_EQ(choice->reason, c.wantReason);
    EXPECT_EQ(choice->location, c.wantLocation);
    EXPECT_FALSE(dialog->shown());
  }
}

TEST_F(SignDialogTest, RefreshKeepsTheSelectionAndCancelAnswersNothing) {
  fake.list = {valid("a", "Anna"), valid("b", "Bert")};
  auto dialog = shown();
  dialog->select(1);
  EXPECT_EQ(dialog->selected()->id(), "b");
  dialog->refresh();
  // Loading is on as soon as refresh() returns, so the wait below cannot pass on the earlier load.
  EXPECT_TRUE(dialog->loading());
  ASSERT_TRUE(spinUntil([&] { return !dialog->loading(); }));
  // Without a kept selection this would be "a", the first usable tile.
  EXPECT_EQ(dialog->selected()->id(), "b");
  EXPECT_TRUE(dialog->tiles().at(1).toMap().value("selected").toBool());
  dialog->cancel();
  ASSERT_TRUE(awaitFinished(answer));
  // Cancel does finish the future, with an empty optional, so a caller waiting on it goes on.
  EXPECT_FALSE(answer.result().has_value());
}

// A list or an import that arrives after the dialog closed changes nothing.
TEST_F(SignDialogTest, WorkThatFinishesAfterClosingTouchesNothing) {
  QPromise<QList<PdfCertificate>> slowList;
  QPromise<PdfCertificate> slowImport;
  // A copy whose list and import calls are replaced by futures that this test completes by hand.
  SigningCalls calls = fake.calls();
  calls.listSystem = [&] { return slowList.future(); };
  calls.importPfx = [&](const QByteArray&, const QString&) { return slowImport.future(); };
  CertificateSignDialog dialog{CertificateSigning(calls)};
  dialog.setFilePicker([] { return succeeded(std::optional<PickedFile>(PickedFile{"a.pfx", std::nullopt, "x"})); });
  dialog.setPasswordAsker([](const QString&) { return succeeded(std::optional<QString>("")); });
  slowList.start();
  slowImport.start();
  auto first = dialog.show();
  dialog.cancel();
  slowList.addResult(QList<PdfCertificate>{valid("a", "Anna")});
  slowList.finish();
  folvane::test::settle();
  // The state stays as it was at closing: the late list neither ends loading nor selects Anna.
  EXPECT_TRUE(dialog.loading());
  EXPECT_FALSE(dialog.selected());

  fake.list = {valid("a", "Anna")};
  // The second dialog loads at once, leaving only its import to arrive late.
  calls.listSystem = [this] { return succeeded(fake.list); };
  CertificateSignDialog second{CertificateSigning(calls)};
  second.setFilePicker([] { return succeeded(std::optional<PickedFile>(PickedFile{"a.pfx", std::nullopt, "x"})); });
  second.setPasswordAsker([](const QString&) { return succeeded(std::optional<QString>("")); });
  second.show();
  ASSERT_TRUE(spinUntil([&] { return !second.loading(); }));
  second._pickPfx();
  // The import must be under way before the dialog closes, or there would be no late result to
  // ignore.
  ASSERT_TRUE(spinUntil([&] { return second.busy(); }));
  second.cancel();
  // An expired certificate makes a late change visible in all three checks: it would add a tile in
  // front, take the selection and set an error text.
  slowImport.addResult(expired("p", "Piet"));
  slowImport.finish();
  folvane::test::settle();
  EXPECT_EQ(names(second), QStringList({"Anna"}));
  EXPECT_TRUE(second.errorText().isEmpty());
  EXPECT_EQ(second.selected()->id(), "a");
}

}  // namespace
}  // namespace folvane::app::test
