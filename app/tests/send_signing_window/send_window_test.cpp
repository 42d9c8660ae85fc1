// The send-for-signing dialog and the field editor in a real window: the
// dialog as opened, after a first "Versturen", in sequential mode and while
// sending; the editor's boxes, handles and banner, and which pages of a
// 300-page document it asks the page cache for.
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <set>

#include "core/document/page_renderer.h"
#include "core/signing/field_editor_state.h"
#include "core/signing/send_for_signing_dialog.h"
#include "core/signing/send_for_signing_state.h"
#include "core/signing/signing_api.h"
#include "document/fake_renderer.h"
#include "support/await.h"
#include "support/fake_https_server.h"
#include "support/qt_app.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"
#include "support/viewer_window.h"

namespace folvane::app {
namespace {

const QByteArray kEnvelopeJson =
    R"({"id":"e1","title":"Offerte","status":"sent","createdAt":"2026-03-28T09:00:00Z","signers":[)"
    R"({"id":"s1","order":1,"name":"Anna","email":"anna@bedrijf.nl","role":"signer","status":"pending"}]})";

using folvane::test::findIn;

class SendWindow : public ::testing::Test {
 protected:
  // The server has to listen before its origin can go into the services file. The window has to be
  // exposed before a test starts, because the tests work it with mouse and key events.
  void SetUp() override {
    ASSERT_TRUE(test::TestCertificates::shared().ok());
    ASSERT_TRUE(server.listen());
    services.emplace(QMap<QString, QString>{{QStringLiteral("signingServer"), server.origin()}});
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
        "ApplicationWindow { width: 1100; height: 820; visible: true\n"
        "  Item { objectName: \"screen\"; anchors.fill: parent } }\n",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    window = qobject_cast<QQuickWindow*>(component.create());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    screen = item(QStringLiteral("screen"));
    ASSERT_NE(screen, nullptr);
  }

  // A test that stopped halfway may leave a dialog open, so both kinds are closed first, and
  // settle() lets them finish while the window still exists. The window is null if SetUp failed
  // before making it. component.create() leaves it to the caller to delete, and that has to happen
  // before the engine goes.
  void TearDown() override {
    for (const char* name : {"sendForSigningDialog", "fieldEditor"}) {
      if (QObject* d = window ? window->findChild<QObject*>(QLatin1String(name)) : nullptr) {
        QMetaObject::invokeMethod(d, "close");
      }
    }
    folvane::test::settle();
    delete window;
  }

  QQuickItem* item(const QString& name) { return findIn(window->contentItem(), name); }
  QObject* popup(const char* name) { return window->findChild<QObject*>(QLatin1String(name)); }
  // Items of a popup live under the overlay.
  QQuickItem* find(const QString& name) {
    // The visual tree of the window is searched first; if that gives nothing, the window's child
    // objects are gone through by object name.
    if (QQuickItem* i = item(name)) return i;
    for (QObject* o : window->findChildren<QObject*>()) {
      if (auto* i = qobject_cast<QQuickItem*>(o); i && i->objectName() == name) return i;
    }
    return nullptr;
  }
  // A missing item gives "(none)", so it cannot pass for an item with an empty text.
  QString text(const QString& name) {
    QQuickItem* i = find(name);
    return i ? i->property("text").toString() : QStringLiteral("(none)");
  }
  // Missing and hidden both give false, so a check that something is not shown holds in either
  // case.
  bool shown(const QString& name) {
    QQuickItem* i = find(name);
    return i && i->isVisible();
  }
  bool usable(const QString& name) {
    QQuickItem* i = find(name);
    return i && i->isVisible() && i->isEnabled();
  }
  QPoint centre(QQuickItem* i) { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
  // Presses the real mouse button at the item's centre, so the item must be visible and enabled.
  // An assertion that fails here ends this helper alone; the test itself carries on.
  void click(const QString& name) {
    QQuickItem* i = find(name);
    ASSERT_NE(i, nullptr) << name.toStdString();
    ASSERT_TRUE(i->isVisible() && i->isEnabled()) << name.toStdString();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(i));
    folvane::test::settle();
    QTest::qWait(50);
  }
  // Clicks first to give the input the focus. The keys add to the text already there, which is how
  // a test types an address in two pieces. toLatin1() gives 0 for a character outside Latin-1, so
  // such characters cannot be typed this way.
  void type(const QString& name, const QString& what) {
    click(name);
    for (const QChar c : what) QTest::keyClick(window, c.toLatin1());
    folvane::test::settle();
  }

  // Reads the state from the dialog's sendState property; null while no dialog is open.
  SendForSigningState* sendState() {
    QObject* d = popup("sendForSigningDialog");
    return d ? qobject_cast<SendForSigningState*>(d->property("sendState").value<QObject*>()) : nullptr;
  }
  FieldEditorState* editor() {
    QObject* d = popup("fieldEditor");
    return d ? qobject_cast<FieldEditorState*>(d->property("editor").value<QObject*>()) : nullptr;
  }

  // Opens the dialog with the account granted, a token at hand and a few ready bytes as the
  // document, so no core is needed. The clock stands still unless a test passes its own. The call
  // returns once the dialog can be used; result finishes later, when the dialog closes.
  void openDialog(std::function<MicroTime()> now = [] { return MicroTime(std::chrono::seconds(1'774'688'400)); }) {
    SendForSigningState::Services s;
    s.ensureAccess = [](QObject*) { return QtFuture::makeReadyFuture(true); };
    s.accessToken = [] { return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("tok"))); };
    s.apiFor = [](const SigningSettings& settings) { return settings.api(); };
    s.now = std::move(now);
    result = SendForSigningDialog::show(
        screen, nullptr, QStringLiteral("offerte.pdf"), QStringLiteral("Offerte"),
        [] { return QtFuture::makeReadyFuture(QByteArray("%PDF-1.7\n%%EOF\n")); }, 2, s);
    ASSERT_TRUE(folvane::test::spinUntil([&] { return shown(QStringLiteral("send-send")); }, 10000));
    QTest::qWait(300);  // the opening
  }

  test::SettingsSandbox sandbox;
  test::FakeHttpsServer server;
  std::optional<test::TestServicesFile> services;
  QQmlEngine engine;
  QQuickWindow* window = nullptr;
  QQuickItem* screen = nullptr;
  QFuture<std::optional<Envelope>> result;
};

TEST_F(SendWindow, TheDialogThroughItsStates) {
  openDialog();
  // As opened.
  EXPECT_EQ(text(QStringLiteral("send-title-input")), QStringLiteral("Offerte"));
  EXPECT_TRUE(shown(QStringLiteral("signer-row-0")));
  EXPECT_FALSE(shown(QStringLiteral("signer-row-1")));
  EXPECT_FALSE(usable(QStringLiteral("signer-remove-0"))) << "the only row stays";
  EXPECT_FALSE(shown(QStringLiteral("send-server"))) << "an address is known";
  EXPECT_EQ(text(QStringLiteral("send-edit-fields")), QStringLiteral("Plekken aangeven…"));
  EXPECT_FALSE(shown(QStringLiteral("send-error")));
  EXPECT_FALSE(shown(QStringLiteral("send-busy")));

  // A first "Versturen": the row's errors and the form's.
  click(QStringLiteral("send-send"));
  EXPECT_TRUE(folvane::test::spinUntil([&] { return shown(QStringLiteral("send-error")); }));
  EXPECT_EQ(text(QStringLiteral("send-error")), QStringLiteral("Controleer de gemarkeerde velden."));
  EXPECT_EQ(text(QStringLiteral("signer-name-0-error")), QStringLiteral("Vul een naam in"));
  EXPECT_EQ(text(QStringLiteral("signer-email-0-error")), QStringLiteral("Vul een e-mailadres in"));
  type(QStringLiteral("signer-name-0-input"), QStringLiteral("Anna"));
  EXPECT_FALSE(shown(QStringLiteral("signer-name-0-error"))) << "the error follows the typing";
  type(QStringLiteral("signer-email-0-input"), QStringLiteral("anna@bedrijf"));
  EXPECT_EQ(text(QStringLiteral("signer-email-0-error")), QStringLiteral("Geen geldig e-mailadres"));
  type(QStringLiteral("signer-email-0-input"), QStringLiteral(".nl"));
  EXPECT_FALSE(shown(QStringLiteral("signer-email-0-error")));

  // Sequential: numbers, and the third row dragged to the top by its number.
  click(QStringLiteral("send-add"));
  click(QStringLiteral("send-add"));
  ASSERT_TRUE(shown(QStringLiteral("signer-row-2")));
  SendForSigningState* state = sendState();
  ASSERT_NE(state, nullptr);
  // Filled in through the state, because the send further down needs three complete rows.
  state->row(1)->setName(QStringLiteral("Bram"));
  state->row(1)->setEmail(QStringLiteral("bram@bedrijf.nl"));
  state->row(2)->setName(QStringLiteral("Carla"));
  state->row(2)->setEmail(QStringLiteral("carla@bedrijf.nl"));
  // Held as a pointer, because the drag changes the row's index.
  const SignerRow* carla = state->row(2);
  click(QStringLiteral("send-sequential"));
  EXPECT_TRUE(state->sequential());
  QQuickItem* handle = find(QStringLiteral("signer-handle-2"));
  ASSERT_NE(handle, nullptr);
  QStringList numbers;
  for (int i = 0; i < 3; ++i) {
    // The number sits in a child item of the handle; hidden children and those without a text are
    // skipped.
    for (QQuickItem* child : find(QStringLiteral("signer-handle-%1").arg(i))->childItems()) {
      if (child->isVisible() && !child->property("text").toString().isEmpty()) numbers << child->property("text").toString();
    }
  }
  EXPECT_EQ(numbers, (QStringList{QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3.")}));
  const QPoint from = centre(handle);
  // The drop point lies 10 pixels above the centre of the first handle, so the row is let go in
  // the upper part of the list.
  const QPoint to = centre(find(QStringLiteral("signer-handle-0"))) - QPoint(0, 10);
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  // Ten short moves with a pause after each give the handle a run of move events to recognise as a
  // drag, and the rows time to react.
  for (int step = 1; step <= 10; ++step) {
    QTest::mouseMove(window, from + (to - from) * step / 10);
    QTest::qWait(16);
  }
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  folvane::test::settle();
  EXPECT_EQ(state->row(0), carla) << "the dragged row is first";

  // Busy while the server takes its time.
  server.setHandler([](const test::RecordedRequest&) {
    test::ScriptedResponse answer = test::ScriptedResponse::json(201, kEnvelopeJson);
    // The answer takes 1.5 seconds, which leaves time to look at the locked form before the dialog
    // closes.
    answer.delayMs = 1500;
    return answer;
  });
  click(QStringLiteral("send-send"));
  ASSERT_TRUE(folvane::test::spinUntil([&] { return shown(QStringLiteral("send-busy")); }, 10000));
  EXPECT_EQ(text(QStringLiteral("send-busy")), QStringLiteral("Versturen…"));
  EXPECT_FALSE(usable(QStringLiteral("send-send")));
  EXPECT_FALSE(usable(QStringLiteral("send-cancel")));
  EXPECT_FALSE(usable(QStringLiteral("signer-name-0-input")));
  EXPECT_FALSE(usable(QStringLiteral("send-add")));
  // The single request counted below shows that this shortcut did not start a second send.
  QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);  // nothing while busy
  ASSERT_TRUE(folvane::test::waitFor(result, 20000));
  ASSERT_TRUE(result.result().has_value());
  EXPECT_EQ(result.result()->id, QStringLiteral("e1"));
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(folvane::test::spinUntil([&] { return !popup("sendForSigningDialog"); }, 5000)) << "the dialog closed";
}

// A send the server refused and "Versturen" pressed again with nothing
// changed is the same send: it keeps its Idempotency-Key though the clock
// moved on (a send whose answer was lost must not reach the signers twice).
// Another recipient makes it a new send, with a new key.
TEST_F(SendWindow, ARetryKeepsItsKeyAndAChangedRecipientGetsANewOne) {
  // The clock moves on a second at each reading, so a key that depended on the time would differ
  // from one press to the next.
  auto clock = std::make_shared<std::int64_t>(1'774'688'400);
  openDialog([clock] { return MicroTime(std::chrono::seconds((*clock)++)); });
  SendForSigningState* state = sendState();
  ASSERT_NE(state, nullptr);
  state->row(0)->setName(QStringLiteral("Anna"));
  state->row(0)->setEmail(QStringLiteral("anna@bedrijf.nl"));
  // The first press sets a key, and the two 503 presses after it keep that key. The new address
  // gives a second key, and the 201 press repeats it. The sameKey of the first press is not looked
  // at, because there is no earlier key to compare with.
  const struct {
    int status;
    const char* change;  // the recipient's new address before the press, if any
    bool sameKey;        // as the press before
  } presses[] = {{403, nullptr, false}, {503, nullptr, true}, {503, nullptr, true},
                 {503, "bram@bedrijf.nl", false}, {201, nullptr, true}};
  QByteArray lastKey;
  for (const auto& press : presses) {
    const int before = int(server.requests().size());
    const int status = press.status;
    server.setHandler([status](const test::RecordedRequest&) {
      return status == 201 ? test::ScriptedResponse::json(201, kEnvelopeJson)
                           : test::ScriptedResponse::json(status, R"({"error":"nee"})");
    });
    if (press.change) state->row(0)->setEmail(QString::fromLatin1(press.change));
    click(QStringLiteral("send-send"));
    // Exactly one request more than before means that this press reached the server once, and that
    // the last request is its own.
    ASSERT_TRUE(folvane::test::spinUntil([&] { return int(server.requests().size()) == before + 1; }, 10000));
    const QByteArray key = server.requests().last().header("Idempotency-Key");
    ASSERT_FALSE(key.isEmpty());
    if (!lastKey.isEmpty()) EXPECT_EQ(key == lastKey, press.sameKey) << status << " " << key.constData();
    lastKey = key;
    if (status != 201) {
      // The next press has to wait until the form is usable again, because click() fails on a
      // disabled button. After the 201 there is no such wait, as the dialog closes.
      ASSERT_TRUE(folvane::test::spinUntil([&] { return shown(QStringLiteral("send-error")) && usable(QStringLiteral("send-send")); }, 10000));
    }
  }
  ASSERT_TRUE(folvane::test::waitFor(result, 20000));
  ASSERT_TRUE(result.result().has_value());
}

// The page pictures come from the page cache of the program's own module;
// here the renderer belongs to the test, so the pages built are counted:
// each built page asks the cache for its picture.
TEST_F(SendWindow, TheEditorBuildsOnlyPagesNearTheView) {
  folvane::test::FakeRenderer fake;
  fake.sizes = QList<QSizeF>(300, QSizeF(600, 800));
  PageRenderer renderer(fake.source(), PageRenderer::kPagesBudget, PageRenderer::kPagesConcurrency);
  // The addresses of these two variables serve as the identity of the signers, in the place where
  // the dialog passes its rows.
  int anna = 0;
  int bram = 0;
  auto done = FieldEditor::show(screen, fake.sizes, &renderer, {},
                                {{&anna, QStringLiteral("Anna")}, {&bram, QStringLiteral("Bram")}});
  ASSERT_TRUE(folvane::test::spinUntil([&] { return editor() && shown(QStringLiteral("fieldEditor-pages")); }, 10000));
  QTest::qWait(300);
  QQuickItem* column = find(QStringLiteral("fieldEditor-pages"));
  ASSERT_NE(column, nullptr);
  auto built = [&] {
    std::set<int> pages;
    // Tries all 300 names, because a page that is not built has no item to find. The set is
    // sorted, so its last element is the highest page built.
    for (int page = 0; page < 300; ++page) {
      if (findIn(column, QStringLiteral("fieldEditor-page-%1").arg(page))) pages.insert(page);
    }
    return pages;
  };
  ASSERT_FALSE(built().empty());
  EXPECT_LE(*built().rbegin(), 4) << "only pages near the top";
  // Scrolled to the middle: pages around 150 only.
  const double pageHeight = column->property("contentHeight").toDouble() / 300;
  // The average height of a page times 150 brings page 150 near the top of the view. The margin of
  // 5 pages on both sides allows for pages built just outside it.
  column->setProperty("contentY", pageHeight * 150);
  folvane::test::settle();
  QTest::qWait(100);
  ASSERT_FALSE(built().empty());
  for (const int page : built()) EXPECT_TRUE(page >= 145 && page <= 155) << page;
  // Back to the top, because page 0 has to exist again for the clicks below.
  column->setProperty("contentY", 0);
  folvane::test::settle();
  QTest::qWait(100);

  // Two signers' boxes, the selected one with its handles, then the banner.
  FieldEditorState* state = editor();
  QQuickItem* page0 = find(QStringLiteral("fieldEditor-page-0"));
  ASSERT_NE(page0, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, page0->mapToScene(QPointF(page0->width() * 0.3, page0->height() * 0.2)).toPoint());
  folvane::test::settle();
  ASSERT_EQ(state->fieldCount(), 1);
  click(QStringLiteral("kind-chip-2"));
  click(QStringLiteral("signer-tile-1"));
  EXPECT_EQ(state->currentSigner(), 1);
  // Far enough from the first box to place a new field. It is Bram's and has the kind chosen with
  // the chip, which is not a signature; that is why finishing is refused further down.
  QTest::mouseClick(window, Qt::LeftButton, {}, page0->mapToScene(QPointF(page0->width() * 0.6, page0->height() * 0.6)).toPoint());
  folvane::test::settle();
  ASSERT_EQ(state->fieldCount(), 2);
  EXPECT_TRUE(shown(QStringLiteral("field-box-0")));
  EXPECT_TRUE(shown(QStringLiteral("field-box-1")));
  // border is a group of properties and so an object of its own, whose colour is read in a second
  // step. The two boxes belong to different signers and must differ in colour.
  EXPECT_NE(find(QStringLiteral("field-box-0"))->property("border").value<QObject*>()->property("color"),
            find(QStringLiteral("field-box-1"))->property("border").value<QObject*>()->property("color"));
  EXPECT_TRUE(shown(QStringLiteral("field-delete-1")));
  EXPECT_TRUE(shown(QStringLiteral("field-resize-1")));
  // The field placed last is the selected one, and the other box shows no handles.
  EXPECT_FALSE(shown(QStringLiteral("field-delete-0")));
  EXPECT_TRUE(shown(QStringLiteral("selected-section")));
  // Escape lets go of the selection but leaves the editor open, which the clicks below need.
  QTest::keyClick(window, Qt::Key_Escape);
  folvane::test::settle();
  EXPECT_FALSE(shown(QStringLiteral("field-delete-1")));
  EXPECT_FALSE(shown(QStringLiteral("selected-section")));
  // Anna has a signature field and Bram has not, so the editor shows its banner and stays open
  // instead of answering.
  click(QStringLiteral("fieldEditor-done"));
  EXPECT_TRUE(shown(QStringLiteral("fieldEditor-banner")));
  EXPECT_EQ(state->error(), QStringLiteral("Bram heeft nog geen handtekeningveld. Zet er een neer, of haal alle velden "
                                           "weg om de server een handtekeningpagina te laten maken."));
  EXPECT_FALSE(done.isFinished());
  // Closing with the cross returns nothing.
  click(QStringLiteral("fieldEditor-close"));
  ASSERT_TRUE(folvane::test::waitFor(done, 5000));
  // No value means cancelled, the same answer on which SendForSigningState keeps the fields it
  // has.
  EXPECT_FALSE(done.result().has_value());
}

}  // namespace
}  // namespace folvane::app
