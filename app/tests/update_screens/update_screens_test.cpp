// The update screens, offscreen in a window of the program's QML module,
// bound to an update service of the test's own that talks to the fake update
// server: the dialog's states, and the badge, menu entry, button and
// home-screen card that appear together once an update is offered.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "updates/update_server.h"

namespace folvane::test {
namespace {

using app::AppUpdates;

// Searches depth first, the item itself before its children, and returns the first match, or null
// if there is none. It walks visual children, so parts of the dialog turn up only while they hang
// in the window's item tree.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}
// Unlike findIn it goes on below and after a match. Matches are appended in tree order and `out`
// is not emptied first, so callers pass an empty list.
void findAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
  if (item->objectName() == name) out << item;
  for (QQuickItem* child : item->childItems()) findAll(child, name, out);
}

// Whether an item and all its parents are visible.
bool shown(QQuickItem* item) { return item && item->isVisible(); }

// Each test makes its own server and service, opens the window on that service, and then works the
// controls by object name. The service must outlive the window that is bound to it, which is what
// CloseFirst takes care of.
class UpdateScreens : public ::testing::Test {
 protected:
  // A failed ASSERT in here ends only this method, not the test that called it. The service stays
  // the caller's and is handed over as a plain pointer.
  void open(AppUpdates* service) {
    // The program's style, as the desktop program sets it.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The style has to be chosen before any Controls type is loaded, so setStyle comes before the
    // engine and component exist.
    engine_ = std::make_unique<QQmlEngine>();
    // Lets `import Folvane` resolve to the built module; the inline source below has an empty URL
    // and therefore no folder of its own to look in.
    engine_->addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(engine_.get());
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane
Window {
    width: 900; height: 640; visible: true
    required property QtObject service
    color: Theme.surfaces.background
    Column {
        width: parent.width
        spacing: 12
        UpdateNotice { width: parent.width; updates: service }
        Row {
            x: 20
            spacing: 24
            UpdateIndicator { objectName: "moreIndicator"; updates: service; ToolButton { text: "Meer" } }
            UpdateButton { updates: service }
            Pane {
                width: 300
                Material.elevation: 4
                UpdateMenuItem { width: 280; updates: service }
            }
        }
    }
})", QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // `service` is a required property, so it has to be given at creation; setting it afterwards
    // would be too late. The cast gives null if creation fails or the root is not a window, and
    // the assertion below catches both.
    window_.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{"service", QVariant::fromValue<QObject*>(service)}})));
    ASSERT_NE(window_, nullptr) << component.errorString().toStdString();
    settle();
  }
  // The window goes before the engine its QML runs in. In tests that used CloseFirst both pointers
  // are already null, and resetting them again does nothing.
  void TearDown() override {
    window_.reset();
    engine_.reset();
    settle();
  }

  // Returns null for a name that is not in the tree. Tests that use the result directly rely on
  // the item existing at that moment, so dialog parts are asked for after openDialog().
  QQuickItem* item(const char* name) const { return findIn(window_->contentItem(), QString::fromLatin1(name)); }
  // The dialog is looked up among the window's QObject descendants, because findIn sees only
  // visual items. Null means that no dialog object exists, which the tests use as the sign that it
  // has closed.
  QObject* dialog() const {
    for (QObject* o : window_->findChildren<QObject*>()) {
      if (o->objectName() == QLatin1String("updateDialog")) return o;
    }
    return nullptr;
  }
  // Controls set `opened` once the enter transition is over, so this stays false while the dialog
  // is still appearing.
  bool dialogOpen() const { return dialog() && dialog()->property("opened").toBool(); }
  // Emits the button's signal directly instead of clicking with the mouse, so the button's place
  // on the screen does not matter.
  void openDialog() {
    QMetaObject::invokeMethod(item("updateButton"), "clicked");
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
  }
  // A missing item gives an empty string, just like an item with an empty text; comparing with a
  // non-empty text therefore also proves that the item exists.
  QString text(const char* name) const {
    QQuickItem* it = item(name);
    return it ? it->property("text").toString() : QString();
  }
  bool visible(const char* name) const { return shown(item(name)); }
  // Both events go straight to the window and are handled before sendEvent returns, so the test
  // does not depend on the window having the desktop's keyboard focus.
  void pressEscape() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &press);
    QCoreApplication::sendEvent(window_.get(), &release);
    settle();
  }

  // Closes the window before the test's service and server go.
  struct CloseFirst {
    // Locals are destroyed in reverse order, so declaring this after the server and the service
    // makes it run before they go. TearDown would be too late, since it runs after the test body's
    // locals are gone. It also works when an ASSERT leaves the test early.
    UpdateScreens* screens;
    ~CloseFirst() {
      screens->window_.reset();
      screens->engine_.reset();
      settle();
    }
  };

  // Declared before window_, so that member destruction, too, drops the window first.
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
};

TEST_F(UpdateScreens, OpeningWithoutAnOfferChecksAndShowsTheOfferWithItsNotes) {
  UpdateServer server;
  // The delayed answer keeps the check running long enough for the checking bar and the disabled
  // button to be seen below.
  server.server.enqueue(ScriptedResponse{200, {{"Content-Type", "application/json"}}, server.manifest, 1500});
  auto updates = server.service();
  const CloseFirst closeFirst{this};
  open(updates.get());
  openDialog();
  EXPECT_EQ(dialog()->property("title").toString(), "Updates voor Folvane");
  EXPECT_EQ(text("installedVersion"), "Geïnstalleerd: 0.1.6+7");
  ASSERT_TRUE(spinUntil([&] { return visible("checkingBar"); }));
  EXPECT_FALSE(item("recheckButton")->isEnabled());
  EXPECT_FALSE(item("installButton")->isVisible());
  ASSERT_TRUE(spinUntil([&] { return updates->hasOffer(); }, 20000));
  settle();
  EXPECT_EQ(dialog()->property("title").toString(), "Versie 0.1.7 is beschikbaar");
  EXPECT_FALSE(visible("checkingBar"));
  EXPECT_TRUE(visible("releaseNotes"));
  EXPECT_EQ(text("releaseNotes"), "Sneller zoeken.");
  EXPECT_TRUE(visible("installHint"));
  EXPECT_TRUE(item("installButton")->isVisible());
  EXPECT_TRUE(item("installButton")->isEnabled());
  EXPECT_TRUE(item("recheckButton")->isEnabled());
  // The test never calls check() itself, so this one request came from opening the dialog.
  EXPECT_EQ(server.requestsFor("/releases/latest.json"), 1);

  // Opened again with the offer known: no new check.
  QMetaObject::invokeMethod(dialog(), "close");
  // Waits until the dialog object is gone, not merely hidden; otherwise openDialog() could find
  // the old one still open.
  ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
  openDialog();
  settle();
  EXPECT_EQ(server.requestsFor("/releases/latest.json"), 1);
}

TEST_F(UpdateScreens, UpToDateAndAFailure) {
  UpdateServer server;
  // The same version and build as the installed 0.1.6+7, so the check succeeds without an offer.
  server.offer("0.1.6", 7);
  auto updates = server.service();
  const CloseFirst closeFirst{this};
  open(updates.get());
  openDialog();
  ASSERT_TRUE(spinUntil([&] { return visible("upToDate"); }, 20000));
  EXPECT_EQ(text("upToDate"), "Je hebt de nieuwste versie.");
  EXPECT_FALSE(visible("updateError"));

  // A failed check shows its text in the body; Escape closes while idle.
  server.server.enqueue(ScriptedResponse::text(500, "text/plain", "kapot"));
  QMetaObject::invokeMethod(item("recheckButton"), "clicked");
  // Waits for the error and for the end of the check, because the dialog is expected to close on
  // Escape only when nothing is running.
  ASSERT_TRUE(spinUntil([&] { return !updates->error().isEmpty() && !updates->checking(); }, 20000));
  settle();
  EXPECT_TRUE(visible("updateError"));
  EXPECT_EQ(text("updateError"),
            "Controleren op updates is niet gelukt. Controleer je internetverbinding en probeer opnieuw.");
  EXPECT_FALSE(visible("upToDate"));
  pressEscape();
  EXPECT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
}

TEST_F(UpdateScreens, DownloadingCannotBeClosedAndShowsItsPercentage) {
  UpdateServer server;
  // The size makes the percentage exact: the answer stalls after 42,000 of 100,000 bytes, which is
  // 0.42. The installer is set before offer(), so that the manifest describes these bytes.
  server.installer = QByteArray(100000, 'i');
  server.offer("0.1.7", 1);
  // Generous limits, so that the stalled download does not end in a timeout while the dialog is
  // being inspected.
  auto updates = server.service({20000, 20000, 60000});
  const CloseFirst closeFirst{this};
  ASSERT_TRUE(waitFor(updates->check(), 20000));
  ScriptedResponse stalled = ScriptedResponse::text(200, "application/octet-stream", server.installer);
  stalled.stallAfter = 42000;
  // Installed only after the check has finished, because from here on every request gets the
  // stalled installer, the manifest's address included.
  server.server.setHandler([&](const RecordedRequest&) { return stalled; });
  open(updates.get());
  openDialog();
  QMetaObject::invokeMethod(item("installButton"), "clicked");
  ASSERT_TRUE(spinUntil([&] { return updates->progressValue() >= 0.42; }, 20000));
  settle();
  EXPECT_TRUE(visible("downloadBar"));
  EXPECT_NEAR(item("downloadBar")->property("value").toDouble(), 0.42, 1e-9);
  EXPECT_EQ(text("downloadText"), "Update downloaden en controleren… 42%");
  EXPECT_FALSE(item("closeButton")->isEnabled());
  EXPECT_FALSE(item("installButton")->isEnabled());
  EXPECT_FALSE(item("recheckButton")->isEnabled());
  pressEscape();
  EXPECT_TRUE(dialogOpen());
  // A click beside the dialog does not close it either.
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 630));
  settle();
  EXPECT_TRUE(dialogOpen());
}

TEST_F(UpdateScreens, AFailedInstallShowsItsText) {
  UpdateServer server;
  auto updates = server.service();
  const CloseFirst closeFirst{this};
  ASSERT_TRUE(waitFor(updates->check(), 20000));
  // The check above already fetched the manifest, so the 404 hits only the download.
  server.server.setHandler([](const RecordedRequest&) { return ScriptedResponse::text(404, "text/plain", "weg"); });
  open(updates.get());
  openDialog();
  QMetaObject::invokeMethod(item("installButton"), "clicked");
  ASSERT_TRUE(spinUntil([&] { return !updates->error().isEmpty() && !updates->installing(); }, 20000));
  settle();
  EXPECT_EQ(text("updateError"), "Downloaden of installeren is niet gelukt. Probeer opnieuw.");
  EXPECT_TRUE(visible("updateError"));
  EXPECT_TRUE(item("installButton")->isEnabled());
  EXPECT_TRUE(item("closeButton")->isEnabled());
  EXPECT_EQ(server.leftInTemp(), QStringList());
}

TEST_F(UpdateScreens, ABuildThatIsNotConfigured) {
  // Settings with a transport but no version or other release data make a service that is not
  // configured. No server is needed.
  app::AppUpdatesSettings settings;
  settings.transport = std::make_shared<app::HttpsUpdateTransport>();
  AppUpdates updates(std::move(settings));
  const CloseFirst closeFirst{this};
  open(&updates);
  openDialog();
  EXPECT_EQ(text("installedVersion"), "Geïnstalleerd: ontwikkelversie");
  EXPECT_FALSE(item("recheckButton")->isVisible());
  ASSERT_TRUE(spinUntil([&] { return visible("updateError"); }));
  EXPECT_EQ(text("updateError"),
            "Deze installatie is nog niet ingesteld voor updates. Installeer een officiële release met updateconfiguratie.");
}

TEST_F(UpdateScreens, BadgeMenuButtonAndCardAppearTogether) {
  UpdateServer server;
  auto updates = server.service();
  const CloseFirst closeFirst{this};
  // The window opens before the check, so the same items are seen first without and then with an
  // offer.
  open(updates.get());
  QList<QQuickItem*> badges;
  findAll(window_->contentItem(), "updateBadge", badges);
  ASSERT_EQ(badges.size(), 2);  // the more-menu anchor and the menu entry
  for (QQuickItem* badge : badges) EXPECT_FALSE(badge->isVisible());
  EXPECT_EQ(item("updateMenuItem")->property("text").toString(), "Controleren op updates…");
  EXPECT_EQ(text("updateButton"), "Updates");
  EXPECT_FALSE(item("updateNotice")->isVisible());
  // Without an offer the notice must take no height, or the home screen would show an empty strip.
  EXPECT_EQ(item("updateNotice")->height(), 0);

  ASSERT_TRUE(waitFor(updates->check(), 20000));
  settle();
  // These are the pointers collected before the check: the badges exist all along and only change
  // their visibility.
  for (QQuickItem* badge : badges) EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(item("updateMenuItem")->property("text").toString(), "Updaten");
  EXPECT_EQ(text("updateButton"), "Updaten");
  EXPECT_TRUE(item("updateNotice")->isVisible());
  EXPECT_GT(item("updateNotice")->height(), 12);
  EXPECT_EQ(text("updateNoticeText"), "Nieuwe versie beschikbaar: 0.1.7");

  // The picture lands in the working directory, for looking at by eye; the test itself only
  // requires that grabbing and saving succeed.
  const QImage shot = window_->grabWindow();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QStringLiteral("update_screens_offer.png")));
}

}  // namespace
}  // namespace folvane::test
