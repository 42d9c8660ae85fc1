// The envelopes dialog in a real window over a fake signing server: the
// overview, the detail of each kind of envelope, cancelling, a 404 on
// refresh, the busy state, saving the signed version and an answer that
// does not fit the records.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "bridge/api/lock.h"
#include "core/files/raw_file_names.h"
#include "core/shell/notice_queue.h"
#include "core/signing/envelopes_dialog.h"
#include "core/signing/envelopes_dialog_model.h"
#include "core/signing/signing_api.h"
#include "support/await.h"
#include "support/fake_https_server.h"
#include "support/raw_named_files.h"
#include "support/real_core.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"
#include "signing/amsterdam_time.h"

namespace folvane::app {
namespace {

using test::RecordedRequest;
using test::ScriptedResponse;

// Depth-first over the visual tree, parent before children, so the first match wins when a name
// occurs twice. Hidden items are found as well; callers that care ask isVisible() themselves. A
// null root gives null.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

QByteArray signer(const char* id, int order, const char* name, const char* role, const char* status) {
  return QByteArray(R"({"id":")") + id + R"(","order":)" + QByteArray::number(order) + R"(,"name":")" + name +
         R"(","email":")" + id + R"(@voorbeeld.nl","role":")" + role + R"(","status":")" + status + R"("})";
}

// The server's envelopes, by id; the list answers them in this order.
struct FakeEnvelopes {
  // Both the body of the document answer and what the saved files are compared with.
  QByteArray signedPdf = "%PDF-1.7\n% getekend\n%%EOF\n";
  QMap<QByteArray, QByteArray> byId;
  // Kept apart from byId because a QMap iterates by key: that would list e-decl, e-done, e-prog,
  // while the tests expect e-prog, e-done, e-decl. Clearing it empties the overview but leaves
  // each envelope reachable by its id.
  QList<QByteArray> order;
  bool notFound = false;     // every envelope answers 404
  bool brokenList = false;   // the list holds an envelope with a numeric id

  // Each id is added once; a second add would replace the JSON but list the envelope twice.
  void add(const QByteArray& id, const QByteArray& json) {
    byId[id] = json;
    order.append(id);
  }

  // Answers from the current fields, so a test changes the server's behaviour by setting them
  // between two clicks. The list is handled first, then the single envelope and its actions.
  ScriptedResponse answer(const RecordedRequest& r) {
    const QString base = QStringLiteral("/api/sign/v1/envelopes");
    if (r.method == "GET" && r.path == base) {
      if (brokenList) return ScriptedResponse::json(200, R"({"items":[{"id":7,"title":"Kapot"}]})");
      QByteArray items;
      for (const QByteArray& id : order) items += (items.isEmpty() ? "" : ",") + byId[id];
      return ScriptedResponse::json(200, "{\"items\":[" + items + "]}");
    }
    // What follows the base path: "/api/sign/v1/envelopes/e-prog/remind" gives "e-prog" and
    // "remind". value() yields an empty string for a part that is absent, so the short path of a
    // plain GET needs no check of its own.
    const QStringList parts = r.path.mid(base.size() + 1).split(u'/');
    const QByteArray id = parts.value(0).toUtf8();
    // Comes after the list branch, so with notFound set the overview still loads while every
    // request for one envelope fails.
    if (notFound || !byId.contains(id)) return ScriptedResponse::json(404, "");
    if (r.method == "GET" && parts.size() == 1) return ScriptedResponse::json(200, byId[id]);
    if (r.method == "GET" && parts.value(1) == u"document") {
      // The hash is computed from the body being sent, so the header keeps matching when a test
      // changes signedPdf.
      return {200, {{"Content-Type", "application/pdf"}, {"X-Document-Sha256", SigningApi::sha256Hex(signedPdf).toLatin1()}}, signedPdf};
    }
    // Changes nothing in the envelope; the tests judge a reminder by the recorded request body.
    if (r.method == "POST" && parts.value(1) == u"remind") return ScriptedResponse::json(202, "{}");
    if (r.method == "POST" && parts.value(1) == u"cancel") {
      // Edits the stored JSON in place, so later requests see the cancelled state too. The match
      // is on exact text without spaces, and no recipient has the status in_progress, so just the
      // envelope's own status changes.
      byId[id].replace("\"status\":\"in_progress\"", "\"status\":\"cancelled\"");
      return ScriptedResponse::json(200, byId[id]);
    }
    // A known envelope with an unknown action or method fails, so a wrong request cannot pass for
    // a success.
    return ScriptedResponse::json(400, "");
  }
};

// Runs the real dialog and model in a shown window, with HTTPS requests going to the fake server.
// The tests drive it by object name, through clicks and keys, and wait on the model's state. Each
// test gets a new server, window and set of envelopes.
class EnvelopesWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::TestCertificates::shared().ok());
    ASSERT_TRUE(server.listen());
    // Reads envelopes and delayMs at each request, not once at set-up, so changes made halfway
    // through a test count from the next request on.
    server.setHandler([this](const RecordedRequest& r) {
      ScriptedResponse answer = envelopes.answer(r);
      answer.delayMs = delayMs;
      return answer;
    });
    services.emplace(QMap<QString, QString>{{QStringLiteral("signingServer"), server.origin()}});
    // Seven recipients, given out of order (s6 first) so that the detail has to sort them by
    // "order". Six are signers and Gijs only gets a copy, hence "1 van 6". The tags in the title
    // must appear as typed, not as bold text.
    envelopes.add("e-prog", R"({"id":"e-prog","title":"Offerte <b>Q3</b>","status":"in_progress",)"
                            R"("createdAt":"2025-07-03T07:05:00Z","expiresAt":"2025-08-01T10:00:00Z","signers":[)" +
                                signer("s6", 6, "Fien", "signer", "bounced") + "," +
                                signer("s1", 1, "Anna", "signer", "signed") + "," +
                                signer("s2", 2, "Bert", "signer", "invited") + "," +
                                signer("s3", 3, "Cor", "signer", "opened") + "," +
                                signer("s4", 4, "Dirk", "signer", "waiting") + "," +
                                signer("s5", 5, "Eva", "signer", "verified") + "," +
                                signer("s7", 7, "Gijs", "copy", "invited") + "]}");
    // The colon and slash in the title are there for the proposed file name, where neither may
    // remain.
    envelopes.add("e-done", R"({"id":"e-done","title":"Q3: a/b","status":"completed",)"
                            R"("createdAt":"2025-07-01T07:05:00Z","completedAt":"2025-07-02T08:00:00Z","signers":[)" +
                                signer("s1", 1, "Anna", "signer", "signed") + "]}");
    // Written out in full because signer() has no decline reason.
    envelopes.add("e-decl", R"({"id":"e-decl","title":"Huur","status":"declined",)"
                            R"("createdAt":"2025-06-01T07:05:00Z","signers":[{"id":"s1","order":1,"name":"Anna",)"
                            R"("email":"a@voorbeeld.nl","role":"signer","status":"declined","declineReason":"Nee"}]})");

    // Must precede setData(): the component's "import Folvane" is resolved through this path.
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
        "ApplicationWindow { width: 900; height: 760; visible: true\n"
        "  Item { objectName: \"screen\"; anchors.fill: parent } }\n",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The root object made by create() has no other owner; TearDown deletes it.
    window = qobject_cast<QQuickWindow*>(component.create());
    ASSERT_NE(window, nullptr);
    // Mouse events sent before the window is exposed could be lost, so no test starts earlier.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    screen = item("screen");
    ASSERT_NE(screen, nullptr);
  }

  // Also runs when SetUp stopped halfway: model() is null without a window, and deleting a null
  // pointer does nothing. The order matters: close the dialog, let pending events run, then delete
  // the window while the engine, a member, still exists.
  void TearDown() override {
    if (model()) QMetaObject::invokeMethod(dialog(), "close");
    folvane::test::settle();
    delete window;
  }

  // The access check and the token succeed at once; the API comes from the settings, which name
  // the fake server. Each call returns a new set, so a test can replace one function without
  // touching the others.
  EnvelopesDialog::Services services_() {
    return {[](QObject*) { return test::succeeded(true); },
            [] { return test::succeeded(std::optional<QString>(QStringLiteral("tok"))); },
            [](const SigningSettings& settings) { return settings.api(); }};
  }

  QQuickItem* item(const QString& name) { return findIn(window->contentItem(), name); }
  // Searches the object tree, not the visual one. Null means that the dialog object itself is
  // gone, which the tests use to see that it was destroyed or never made.
  QObject* dialog() { return window ? window->findChild<QObject*>(QStringLiteral("envelopesDialog")) : nullptr; }
  EnvelopesDialogModel* model() {
    QObject* d = dialog();
    return d ? qobject_cast<EnvelopesDialogModel*>(d->property("model").value<QObject*>()) : nullptr;
  }
  // False without a dialog as well, so a wait on it times out if the dialog disappears.
  bool idle() { return model() && !model()->busy(); }
  // "(none)" tells a missing item from an empty text: a comparison with an empty string passes
  // only if the item exists.
  QString text(const QString& name) {
    QQuickItem* i = item(name);
    return i ? i->property("text").toString() : QStringLiteral("(none)");
  }
  // isVisible() takes the parents into account, so an item inside a hidden page counts as not
  // shown.
  bool shown(const QString& name) {
    QQuickItem* i = item(name);
    return i && i->isVisible();
  }
  // Clicks the centre of the item, converted to window coordinates. It insists on a visible,
  // enabled item, as a click on another would silently do nothing. A failed assertion leaves only
  // this helper; the test goes on, marked as failed.
  void click(const QString& name) {
    QQuickItem* i = item(name);
    ASSERT_NE(i, nullptr) << name.toStdString();
    ASSERT_TRUE(i->isVisible() && i->isEnabled()) << name.toStdString();
    QTest::mouseClick(window, Qt::LeftButton, {}, i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
  }

  void open() {
    done = EnvelopesDialog::show(screen, &notices, services_());
    // listLoaded() is needed beside idle(): a model that has not yet received its first list must
    // not count as ready.
    ASSERT_TRUE(test::spinUntil([&] { return model() && model()->listLoaded() && idle(); }, 20000));
    QTest::qWait(300);  // the dialog's opening
  }
  // The row is the place in the overview: 0 is e-prog in progress, 1 is e-done completed, 2 is
  // e-decl declined.
  void openEnvelope(int row) {
    click(QStringLiteral("envelopeRow%1").arg(row));
    ASSERT_TRUE(test::spinUntil([&] { return model()->detailShown() && idle(); }, 20000));
  }

  test::SettingsSandbox sandbox;
  test::FakeHttpsServer server;
  // Optional so that it can be filled once the server's origin is known, and replaced by a test
  // that needs other settings.
  std::optional<test::TestServicesFile> services;
  FakeEnvelopes envelopes;
  // Added to every answer from the next request on; a test raises it to keep the model busy long
  // enough to look.
  int delayMs = 0;
  QQmlEngine engine;
  QPointer<QQuickWindow> window;
  QQuickItem* screen = nullptr;
  NoticeQueue notices;
  // The future of show(), finished when the dialog has closed.
  QFuture<void> done;
};

TEST_F(EnvelopesWindow, OverviewInTheServersOrderThenEmpty) {
  open();
  EXPECT_EQ(text("envelopesTitle"), QStringLiteral("Ondertekenverzoeken"));
  QQuickItem* row0 = item("envelopeRow0");
  ASSERT_NE(row0, nullptr);
  const QVariantList rows = model()->envelopes();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toMap()["title"].toString(), QStringLiteral("Offerte <b>Q3</b>"));
  EXPECT_EQ(rows[1].toMap()["title"].toString(), QStringLiteral("Q3: a/b"));
  EXPECT_EQ(rows[2].toMap()["title"].toString(), QStringLiteral("Huur"));
  // Seven recipients minus the copy make 6, of whom Anna has signed. 07:05 UTC is 09:05 in
  // Amsterdam in July.
  EXPECT_EQ(rows[0].toMap()["line"].toString(), QStringLiteral("Wordt ondertekend · 1 van 6 getekend · 3-7-2025 09:05"));
  EXPECT_TRUE(shown("envelopeRow2"));
  EXPECT_FALSE(shown("envelopesEmpty"));

  // The envelopes stay in byId; only the list becomes empty.
  envelopes.order.clear();
  click("envelopesRefresh");
  ASSERT_TRUE(test::spinUntil([&] { return idle() && model()->envelopes().isEmpty(); }, 20000));
  EXPECT_TRUE(shown("envelopesEmpty"));
  EXPECT_EQ(text("envelopesEmpty"), QStringLiteral("Je hebt nog niets ter ondertekening verstuurd."));
}

TEST_F(EnvelopesWindow, InProgressDetailRingsOnlyWhereAReminderHelps) {
  open();
  openEnvelope(0);
  EXPECT_EQ(text("envelopesTitle"), QStringLiteral("Offerte <b>Q3</b>"));
  EXPECT_EQ(text("detailProgress"), QStringLiteral("Wordt ondertekend · 1 van 6 getekend"));
  // Both times shift by two hours of summer time: 07:05 UTC becomes 09:05 and 10:00 UTC becomes
  // 12:00.
  EXPECT_EQ(text("detailLine"), QStringLiteral("Verstuurd 3-7-2025 09:05 · verloopt 1-8-2025 12:00"));
  // Recipients by order: Anna signed, Bert invited, Cor opened, Dirk waiting,
  // Eva verified, Fien bounced, Gijs copy.
  const bool bells[] = {false, true, true, false, true, true, false};
  for (int i = 0; i < 7; ++i) {
    // Each row has its bell item, hidden where it is of no use. Checking that it exists first
    // keeps a misspelt name from passing as "not shown".
    ASSERT_NE(item(QStringLiteral("bell%1").arg(i)), nullptr);
    EXPECT_EQ(shown(QStringLiteral("bell%1").arg(i)), bells[i]) << i;
  }
  EXPECT_TRUE(shown("cancelEnvelope"));
  EXPECT_TRUE(shown("remindEveryone"));
  EXPECT_FALSE(shown("saveSigned"));

  // Index 1 in the sorted order is Bert, whose id s2 must be in the request.
  click("bell1");
  ASSERT_TRUE(test::spinUntil([&] { return idle() && !model()->noticeText().isEmpty(); }, 20000));
  EXPECT_EQ(text("envelopesMessage"), QStringLiteral("Herinnering verstuurd naar Bert."));
  EXPECT_EQ(server.requests().last().body, R"({"signerId":"s2"})");
  click("remindEveryone");
  // The notice about Bert is still there when the button is clicked, so waiting for any text could
  // end too early; "wie nog" occurs only in the new one.
  ASSERT_TRUE(test::spinUntil([&] { return idle() && model()->noticeText().contains(u"wie nog"); }, 20000));
  // An empty object addresses everyone; a signerId would limit the reminder to one recipient.
  EXPECT_EQ(server.requests().last().body, "{}");

  // Cancelling asks first; "Annuleren" sends nothing.
  const qsizetype before = server.requests().size();
  click("cancelEnvelope");
  ASSERT_TRUE(test::spinUntil([&] { return shown("cancelNo"); }));
  QTest::qWait(300);
  EXPECT_TRUE(shown("cancelYes"));
  click("cancelNo");
  // The question has gone (its closing fade ended) before it is asked again.
  ASSERT_TRUE(test::spinUntil([&] { return !shown("cancelNo"); }, 10000));
  QTest::qWait(300);
  // Compared with the count taken before the question, so any request sent by opening or
  // dismissing it would show.
  EXPECT_EQ(server.requests().size(), before);
  click("cancelEnvelope");
  ASSERT_TRUE(test::spinUntil([&] { return shown("cancelYes"); }));
  QTest::qWait(300);
  click("cancelYes");
  ASSERT_TRUE(test::spinUntil([&] { return idle() && model()->noticeText() == u"Verzoek ingetrokken."; }, 20000));
  // The new status comes from the server's answer, while the count of signatures stays as it was.
  EXPECT_EQ(text("detailProgress"), QStringLiteral("Ingetrokken · 1 van 6 getekend"));
  EXPECT_FALSE(shown("cancelEnvelope"));
  EXPECT_FALSE(shown("bell1"));
}

TEST_F(EnvelopesWindow, CompletedSavesTheSignedVersionAndDeclinedOffersNothing) {
  // The tests that save a file start the core; the others do without it.
  folvane::test::startCore();
  QTemporaryDir folder;
  open();
  openEnvelope(1);
  EXPECT_TRUE(shown("saveSigned"));
  EXPECT_FALSE(shown("cancelEnvelope"));
  EXPECT_FALSE(shown("remindEveryone"));
  EXPECT_EQ(text("detailLine"), QStringLiteral("Verstuurd 1-7-2025 09:05 · afgerond 2-7-2025 10:00"));

  QString askedTitle, askedName;
  // The signal carries the proposed name. A non-empty askedName therefore means that the document
  // was fetched and the question put, so it is cleared before each further save.
  QObject::connect(model(), &EnvelopesDialogModel::saveAsked, model(), [&](const QString& t, const QString& n) {
    askedTitle = t;
    askedName = n;
  });
  click("saveSigned");
  ASSERT_TRUE(test::spinUntil([&] { return !askedName.isEmpty(); }, 20000));
  EXPECT_EQ(askedTitle, QStringLiteral("Getekende versie opslaan"));
  // From the title "Q3: a/b": the colon and the slash each become an underscore and the space
  // stays, giving "Q3_ a_b".
  EXPECT_EQ(askedName, QStringLiteral("Q3_ a_b (getekend).pdf"));
  // The save counts as running while the chooser is open, until it is answered or cancelled.
  EXPECT_TRUE(model()->busy());
  const QString target = folder.filePath(askedName);
  // Answered here; the file chooser that asked closes unanswered.
  QObject* chooser = window->findChild<QObject*>(QStringLiteral("signedSaveDialog"));
  ASSERT_NE(chooser, nullptr);
  model()->answerSave(QUrl::fromLocalFile(target));
  QMetaObject::invokeMethod(chooser, "close");
  // Waits for the chooser to go as well as for the save, since the next step clicks in the dialog
  // beneath it.
  ASSERT_TRUE(test::spinUntil([&] { return idle() && !chooser->property("shown").toBool(); }, 20000));
  EXPECT_EQ(text("envelopesMessage"), QStringLiteral("Getekende versie opgeslagen."));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), envelopes.signedPdf);
  QTest::qWait(300);

  // Into a folder whose name is no UTF-8, as the chooser lists it: written
  // there, by the bytes of its name.
  folvane::test::RawNamedFiles raw(folder.path());
  // The byte 0xff occurs in no valid UTF-8 text, so this name cannot pass through a QString
  // unchanged.
  const QByteArray rawFolder = raw.folder("\xff");
  ASSERT_FALSE(rawFolder.isEmpty());
  askedName.clear();
  click("saveSigned");
  ASSERT_TRUE(test::spinUntil([&] { return !askedName.isEmpty(); }, 20000));
  // Put together as bytes for that reason; only the file name, which is proper text, is converted.
  const QByteArray rawTarget = rawFolder + '/' + askedName.toUtf8();
  model()->answerSave(app::fileUrlOfBytes(rawTarget));
  QMetaObject::invokeMethod(chooser, "close");
  ASSERT_TRUE(test::spinUntil([&] { return idle() && !chooser->property("shown").toBool(); }, 20000));
  EXPECT_EQ(text("envelopesMessage"), QStringLiteral("Getekende versie opgeslagen."));
  raw.adopt(rawTarget);
  QFile savedRaw;
  // Opened by its bytes with the system call, as QFile takes its name as a QString.
  // AutoCloseHandle below then makes the QFile close the descriptor.
  const int fd = ::open(rawTarget.constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << "not written in the folder";
  ASSERT_TRUE(savedRaw.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  EXPECT_EQ(savedRaw.readAll(), envelopes.signedPdf);
  QTest::qWait(300);

  // A save cancelled in the chooser (Escape) shows nothing.
  askedName.clear();
  click("saveSigned");
  // Escape as soon as the chooser shows, while its opening still plays.
  ASSERT_TRUE(test::spinUntil([&] { return !askedName.isEmpty() && chooser->property("shown").toBool(); }, 20000));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(test::spinUntil([&] { return idle(); }, 20000));
  // Empty, not "(none)": the line still exists, but the success message of the previous save has
  // been cleared.
  EXPECT_EQ(text("envelopesMessage"), QString());
  EXPECT_FALSE(shown("envelopesMessage"));

  click("envelopesBack");
  ASSERT_TRUE(test::spinUntil([&] { return idle() && !model()->detailShown(); }, 20000));
  openEnvelope(2);
  EXPECT_FALSE(shown("saveSigned"));
  EXPECT_FALSE(shown("cancelEnvelope"));
  EXPECT_FALSE(shown("remindEveryone"));
  EXPECT_FALSE(shown("bell0"));
  // The reason the recipient gave follows the status, in quotes.
  EXPECT_EQ(model()->recipients()[0].toMap()["line"].toString(),
            QStringLiteral("a@voorbeeld.nl · Geweigerd · \"Nee\""));
}

// "Getekende versie opslaan" shows the program's file chooser with the
// proposed name; a folder typed into its path field and Enter in the name
// field save the signed version byte for byte.
TEST_F(EnvelopesWindow, TheSignedVersionIsSavedThroughTheFileChooser) {
  folvane::test::startCore();
  QTemporaryDir folder;
  open();
  openEnvelope(1);
  click("saveSigned");
  QQuickItem* field = nullptr;
  // The lambda also stores the field it finds, for use after the wait. The chooser creates its
  // contents late, so the field may be absent at first.
  ASSERT_TRUE(test::spinUntil([&] { return (field = item("fileNameTextField")) && field->isVisible(); }, 20000))
      << "no file chooser";
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("Q3_ a_b (getekend).pdf"));
  EXPECT_TRUE(model()->busy());
  QTest::qWait(300);  // its opening
  QQuickItem* path = item("fileChooserFolder");
  ASSERT_NE(path, nullptr);
  path->forceActiveFocus();
  // Selects the whole path, so that the typed one replaces it instead of being added to it.
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  // Key by key, as a user would; toLatin1() limits this to folder paths of Latin-1 characters.
  for (const QChar c : folder.path()) QTest::keyClick(window, c.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(test::spinUntil([&] { return path->property("text").toString() == folder.path(); }));
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("Q3_ a_b (getekend).pdf")) << "the name went";
  // Enter in the path field only changed the folder; Enter in the name field is what accepts the
  // chooser.
  field->forceActiveFocus();
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(test::spinUntil([&] { return idle(); }, 20000));
  EXPECT_EQ(text("envelopesMessage"), QStringLiteral("Getekende versie opgeslagen."));
  QFile saved(folder.filePath(QStringLiteral("Q3_ a_b (getekend).pdf")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), envelopes.signedPdf);
}

TEST_F(EnvelopesWindow, NotFoundOnRefreshKeepsTheDetail) {
  open();
  openEnvelope(0);
  // Set after the detail has loaded, so that only the refresh meets the 404.
  envelopes.notFound = true;
  click("envelopesRefresh");
  ASSERT_TRUE(test::spinUntil([&] { return idle() && !model()->errorText().isEmpty(); }, 20000));
  EXPECT_EQ(text("envelopesMessage"), QStringLiteral("Ondertekenverzoek niet gevonden."));
  EXPECT_TRUE(model()->detailShown());
  EXPECT_EQ(text("detailProgress"), QStringLiteral("Wordt ondertekend · 1 van 6 getekend"));
  EXPECT_TRUE(shown("recipientRow0"));
}

TEST_F(EnvelopesWindow, WhileBusyOnlyCloseWorks) {
  open();
  openEnvelope(0);
  // Raised only now, so that opening stays quick. The checks below look after 100 ms, well within
  // the 1500 ms that the answer takes.
  delayMs = 1500;
  click("envelopesRefresh");
  // Checked without waiting: the click itself must set the busy state, leaving no moment for a
  // second click.
  ASSERT_TRUE(model()->busy());
  QTest::qWait(100);
  EXPECT_TRUE(shown("envelopesBusy"));
  for (const char* name : {"envelopesBack", "envelopesRefresh", "bell1", "cancelEnvelope", "remindEveryone"}) {
    EXPECT_FALSE(item(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(item("envelopesClose")->isEnabled());
  ASSERT_TRUE(test::spinUntil([&] { return idle(); }, 20000));
  click("envelopesBack");
  QTest::qWait(100);
  // Going back loads the list again, and the delay still applies, so the rows are visible but
  // disabled.
  EXPECT_FALSE(item("envelopeRow0")->isEnabled());
  // Closing while a request runs: the dialog goes and the call completes.
  click("envelopesClose");
  ASSERT_TRUE(test::spinUntil([&] { return done.isFinished(); }, 20000));
  // The future can finish before the dialog object is deleted, so its disappearance is awaited
  // separately.
  ASSERT_TRUE(test::spinUntil([&] { return dialog() == nullptr; }, 20000));
}

TEST_F(EnvelopesWindow, AnswerThatDoesNotFitShowsTheErrorLine) {
  open();
  // The list now holds an envelope with the number 7 as its id, where the records expect a string.
  envelopes.brokenList = true;
  click("envelopesRefresh");
  ASSERT_TRUE(test::spinUntil([&] { return idle(); }, 20000));
  EXPECT_EQ(text("envelopesMessage"), QStringLiteral("Onverwacht antwoord van de server."));
  EXPECT_EQ(model()->envelopes().size(), 3);  // the list shown before stays
  EXPECT_FALSE(shown("envelopesBusy"));
}

TEST_F(EnvelopesWindow, FailuresBeforeTheDialogGoToTheNotices) {
  // A local copy that hides the fixture's member of the same name; the member is reached through
  // this-> further down.
  auto services = services_();
  // The call succeeds but yields no token, which must lead to the request to sign in again.
  services.accessToken = [] { return test::succeeded(std::optional<QString>()); };
  QFuture<void> shownNot = EnvelopesDialog::show(screen, &notices, services);
  ASSERT_TRUE(folvane::test::waitFor(shownNot));
  EXPECT_EQ(notices.current(), QStringLiteral("Meld je opnieuw aan met je Kestrow-account."));
  EXPECT_EQ(dialog(), nullptr);

  // Starts again from the full set, so that the refused access is the only thing wrong in this
  // case.
  services = services_();
  services.ensureAccess = [](QObject*) { return test::succeeded(false); };
  ASSERT_TRUE(folvane::test::waitFor(EnvelopesDialog::show(screen, &notices, services)));
  EXPECT_EQ(dialog(), nullptr);
  // Covers both cases above: neither a missing token nor refused access may reach the server.
  EXPECT_TRUE(server.requests().isEmpty());

  // Replaces the settings with ones that name no signing server.
  this->services.emplace(QMap<QString, QString>{}, false);
  // A new queue, because the old one may still show the message of the first case.
  NoticeQueue fresh;
  ASSERT_TRUE(folvane::test::waitFor(EnvelopesDialog::show(screen, &fresh, services_())));
  EXPECT_EQ(fresh.current(), QStringLiteral("Stel eerst de Kestrow-server in via \"Laten ondertekenen\"."));
}

}  // namespace
}  // namespace folvane::app
