// The account on real windows: the program's application signs in through the
// fake identity server, its browser opened the desktop's way (xdg-open with a
// test browser that follows the redirect), and shows the initials; and
// screenshots of the sign-in dialog's cases, its waiting and error lines, the
// name dialog and the account menu (in FOLVANE_SCREENSHOT_DIR, else
// ./screenshots/account).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/account/account_gate.h"
#include "core/account/kestrow_auth.h"
#include "core/secure_store/secure_store.h"
#include "core/settings/settings_store.h"
#include "support/fake_identity_server.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/test_services.h"

namespace folvane::app::test {
namespace {

using folvane::test::spinUntil;

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

QString shotDir() {
  QString dir = qEnvironmentVariable("FOLVANE_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("screenshots/account"));
  QDir().mkpath(dir);
  return dir;
}

void shoot(QQuickWindow* window, const QString& name) {
  QTest::qWait(300);  // animations settle
  const QImage image = window->grabWindow();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// Presses a button as its click would (the button's own handler runs).
void click(QQuickWindow*, QQuickItem* item) {
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(QMetaObject::invokeMethod(item, "clicked"));
}

// The test browser as the desktop starts it: a desktop entry that xdg-open
// picks for https addresses, and BROWSER for desktops without one. It
// fetches the authorize address (trusting the test CA), and follows the 302
// to the loopback listener.
void installTestBrowser(const QTemporaryDir& home) {
  const QString script = home.filePath(QStringLiteral("test-browser.sh"));
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n"
             "next=$(curl -s --cacert '" + TestCertificates::shared().caPath().toUtf8() +
             "' -o /dev/null -w '%{redirect_url}' \"$1\") || exit 1\n"
             "[ -n \"$next\" ] && curl -s -o /dev/null \"$next\"\n");
  file.close();
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QDir().mkpath(home.filePath(QStringLiteral("data/applications")));
  QDir().mkpath(home.filePath(QStringLiteral("config")));
  QFile entry(home.filePath(QStringLiteral("data/applications/folvane-test-browser.desktop")));
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  entry.write("[Desktop Entry]\nType=Application\nName=Testbrowser\nExec=" + script.toUtf8() +
              " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
  entry.close();
  QFile defaults(home.filePath(QStringLiteral("config/mimeapps.list")));
  ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
  defaults.write("[Default Applications]\nx-scheme-handler/https=folvane-test-browser.desktop\n"
                 "x-scheme-handler/http=folvane-test-browser.desktop\n");
  defaults.close();
  qputenv("BROWSER", script.toUtf8());
  qunsetenv("XDG_CURRENT_DESKTOP");
}

TEST(AccountWindow, SignsInThroughTheDesktopBrowserAndShowsTheScreens) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (xvfb-run)";
  ASSERT_TRUE(TestCertificates::shared().ok());
  QTemporaryDir home;
  FakeIdentityServer idp;
  ASSERT_TRUE(idp.listen());
  TestServicesFile services(idp.services());
  installTestBrowser(home);
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());

  // A sign-in from ten days ago without a refresh token: the program
  // restores it at start, and its check is stale.
  {
    SecureStore store([] { return SettingsStore::folder(); }, KeyringAccess::none());
    Account old{QStringLiteral("Anna de Vries"), QStringLiteral("anna@bedrijf.nl"), QStringLiteral("oid-anna"),
                QStringLiteral("tenant-1"), idp.person.roles, systemMicros() - qint64(10) * 24 * 3600 * 1000000};
    const QJsonObject record{{"refreshToken", QJsonValue()}, {"account", old.toJson()}};
    store.write(SecureTokenStore::key(), QString::fromUtf8(QJsonDocument(record).toJson()));
  }

  QQmlEngine engine;
  QString error;
  QPointer<QQuickWindow> window = folvane::test::openProgramWindow(engine, home, {}, 1100, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  const auto item = [&](const char* name) { return findIn(window->contentItem(), QString::fromLatin1(name)); };
  // The program's own services (those the QML module holds).
  QObject* auth = engine.singletonInstance<QObject*>(qmlTypeId("Folvane", 1, 0, "KestrowAuth"));
  QObject* gate = engine.singletonInstance<QObject*>(qmlTypeId("Folvane", 1, 0, "AccountGate"));
  ASSERT_TRUE(auth && gate);
  const auto signedIn = [&] { return auth->property("signedIn").toBool(); };
  ASSERT_TRUE(spinUntil([&] { return item("accountInitials") != nullptr; }, 30000));
  QQuickItem* screen = item("accountAvatar");

  // Stale: sending for signing asks to sign in again.
  ASSERT_TRUE(QMetaObject::invokeMethod(gate, "ensureFrom", Q_ARG(QObject*, screen), Q_ARG(int, 1)));
  ASSERT_TRUE(spinUntil([&] { return item("signInPrimary") != nullptr; }));
  EXPECT_EQ(item("signInTitle")->property("text").toString(), QStringLiteral("Opnieuw aanmelden"));
  shoot(window, QStringLiteral("sign-in-stale"));
  // An error line: the identity server refuses.
  idp.authorizeError = QStringLiteral("server_error");
  idp.authorizeErrorDescription = QStringLiteral("AADSTS53003: blocked by policy");
  click(window, item("signInPrimary"));
  ASSERT_TRUE(spinUntil([&] { return item("signInError") != nullptr; }, 30000)) << "the browser did not come back";
  shoot(window, QStringLiteral("sign-in-error"));
  idp.authorizeError.clear();
  click(window, item("signInDismiss"));
  ASSERT_TRUE(spinUntil([&] { return item("signInDialog") == nullptr; }));

  // Sign out from the menu; the plain sign-in dialog from the home screen's
  // button; sign in through the desktop browser, the waiting line showing.
  QMetaObject::invokeMethod(gate, "signOut");
  ASSERT_TRUE(spinUntil([&] { return item("accountSignInButton") != nullptr; }));
  click(window, item("accountSignInButton"));
  ASSERT_TRUE(spinUntil([&] { return item("signInPrimary") != nullptr; }));
  EXPECT_EQ(item("signInTitle")->property("text").toString(), QStringLiteral("Aanmelden met Kestrow"));
  shoot(window, QStringLiteral("sign-in-dialog"));
  idp.tokenDelayMs = 1500;
  click(window, item("signInPrimary"));
  ASSERT_TRUE(spinUntil([&] { return item("signInWaiting") != nullptr; }));
  shoot(window, QStringLiteral("sign-in-waiting"));
  ASSERT_TRUE(spinUntil(signedIn, 30000)) << "the desktop browser did not come back; token requests: "
                                          << idp.tokenRequests().size();
  EXPECT_TRUE(idp.problems().isEmpty()) << idp.problems().join(u'\n').toStdString();
  ASSERT_TRUE(spinUntil([&] { return item("signInDialog") == nullptr; }));
  ASSERT_TRUE(spinUntil([&] { return item("accountInitials") != nullptr; }));
  EXPECT_EQ(item("accountInitials")->property("text").toString(), QStringLiteral("AV"));
  shoot(window, QStringLiteral("signed-in-home"));

  // The account menu.
  click(window, item("accountAvatar"));
  ASSERT_TRUE(spinUntil([&] { return item("accountSignOut") != nullptr; }));
  shoot(window, QStringLiteral("account-menu"));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return item("accountSignOut") == nullptr; }));

  // No role: signed out, then signed in from the gate's dialog as a person
  // without the role for sending; the dialog stays, now "Geen toestemming".
  idp.tokenDelayMs = 0;
  idp.person.roles = {QStringLiteral("Handtekening.Plaatsen")};
  QMetaObject::invokeMethod(gate, "signOut");
  ASSERT_TRUE(spinUntil([&] { return item("accountSignInButton") != nullptr; }));
  screen = item("accountSignInButton");
  ASSERT_TRUE(QMetaObject::invokeMethod(gate, "ensureFrom", Q_ARG(QObject*, screen), Q_ARG(int, 1)));
  ASSERT_TRUE(spinUntil([&] { return item("signInPrimary") != nullptr; }));
  click(window, item("signInPrimary"));
  ASSERT_TRUE(spinUntil([&] { return item("signInSwitch") != nullptr; }, 30000));
  EXPECT_EQ(item("signInTitle")->property("text").toString(), QStringLiteral("Geen toestemming"));
  shoot(window, QStringLiteral("sign-in-no-role"));
  click(window, item("signInDismiss"));
  ASSERT_TRUE(spinUntil([&] { return item("signInDialog") == nullptr; }));

  // The name dialog: comments with no account and no local name.
  QMetaObject::invokeMethod(gate, "signOut");
  ASSERT_TRUE(spinUntil([&] { return item("accountSignInButton") != nullptr; }));
  ASSERT_TRUE(QMetaObject::invokeMethod(gate, "ensureFrom", Q_ARG(QObject*, item("accountSignInButton")),
                                        Q_ARG(int, 2)));
  ASSERT_TRUE(spinUntil([&] { return item("nameField") != nullptr; }));
  shoot(window, QStringLiteral("name-dialog"));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return item("nameDialog") == nullptr; }));
  delete window;
}

}  // namespace
}  // namespace folvane::app::test
