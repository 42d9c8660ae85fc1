// End to end in the program with a document: a signature drawn with the
// mouse is stored, read back by a new store, armed after the fake
// fingerprint's yes, placed on a page and saved; pdftoppm finds its ink.
#include "core/secure_store/secure_store.h"
#include "core/signatures/secure_vault.h"
#include "core/signatures/signature_store.h"
#include "support/signature_window.h"

namespace folvane::app::test {
namespace {

// The program with a document; the panel placed beside it on its session.
TEST(SignatureScreensWindow, DrawnSignatureIsStoredArmedPlacedAndSaved) {
  SignatureWindow w;
  const QString pdf = w.home.filePath("document.pdf");
  openDocument(w, pdf);
  if (HasFatalFailure()) return;
  QObject* session = w.item("viewer")->property("viewerState").value<QObject*>()->property("session").value<QObject*>();
  ASSERT_NE(session, nullptr);

  QQmlComponent panelComponent(&w.engine);
  panelComponent.setData("import QtQuick\nimport Folvane\n"
                         "SignPanel { objectName: 'panel'; z: 100; notices: NoticeQueue { objectName: 'notices' } }\n",
                         QUrl());
  ASSERT_TRUE(panelComponent.isReady()) << panelComponent.errorString().toStdString();
  auto* panel = qobject_cast<QQuickItem*>(panelComponent.createWithInitialProperties(
      {{QStringLiteral("session"), QVariant::fromValue(session)}}));
  ASSERT_NE(panel, nullptr);
  panel->setParentItem(w.window->contentItem());
  panel->setParent(w.window->contentItem());
  panel->setHeight(w.window->height());
  panel->setX(w.window->width() - panel->width());

  ASSERT_TRUE(spinUntil([&] { return w.item("sign-open") != nullptr; }, 10000));
  QTest::qWait(400);
  clickItem(w.window, w.item("sign-new"));
  ASSERT_TRUE(spinUntil([&] { return w.padModel() != nullptr; }, 15000));
  QQuickItem* area = w.item("pad-draw");
  drawStroke(w.window, area, wave(area));
  clickItem(w.window, w.item("pad-save"));
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-card-0") != nullptr; }, 10000));
  QObject* notices = panel->property("notices").value<QObject*>();
  ASSERT_NE(notices, nullptr);
  EXPECT_EQ(notices->property("current").toString(), QString());
  EXPECT_TRUE(spinUntil([&] { return session->property("isArmed").toBool(); }, 60000))
      << "a new signature is armed at once";
  shoot(w.window, QStringLiteral("panel-armed-card"));

  // A new store reads it back from the encrypted files.
  const QString folder = w.libraryFolder();
  ASSERT_FALSE(folder.isEmpty());
  SecureStore secure([folder] { return folder; }, KeyringAccess::none());
  SecureVault vault(std::make_shared<PlatformVaultKeyStore>(secure));
  SignatureStore store([folder] { return folder; }, vault);
  ASSERT_TRUE(folvane::test::waitFor(store.load(), 60000));
  ASSERT_EQ(store.items().size(), 1);
  EXPECT_EQ(store.items()[0].name, QStringLiteral("Handtekening"));
  EXPECT_FALSE(store.items()[0].strokes.isEmpty());

  // Disarmed by a tap on its card, armed again by the next (the fake said yes).
  QQuickItem* card = w.item("sign-card-0");
  clickItem(w.window, card, QPointF(card->width() / 2, 30));
  ASSERT_TRUE(spinUntil([&] { return !session->property("isArmed").toBool(); }));
  QTest::qWait(800);  // not a double click; the cards were made anew
  card = w.item("sign-card-0");
  clickItem(w.window, card, QPointF(card->width() / 2, 30));
  ASSERT_TRUE(spinUntil([&] { return session->property("isArmed").toBool(); }, 10000));

  QString placed;
  QMetaObject::invokeMethod(session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0), Q_ARG(double, 0.5),
                            Q_ARG(double, 0.4));
  ASSERT_FALSE(placed.isEmpty());

  // Saved through the leave question.
  delete panel;
  QTest::keyClick(w.window, Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return w.item("save") != nullptr; }, 5000));
  QMetaObject::invokeMethod(w.item("save"), "clicked");
  // A placed signature: the viewer asks whether to seal the document; not yet.
  ASSERT_TRUE(spinUntil([&] { return w.item("choice:Nog niet vergrendelen") != nullptr; }, 10000));
  QMetaObject::invokeMethod(w.item("choice:Nog niet vergrendelen"), "clicked");
  ASSERT_TRUE(spinUntil([&] { return w.item("viewer") == nullptr; }, 20000));

  QProcess render;
  const QString prefix = w.home.filePath("page");
  render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, prefix});
  ASSERT_TRUE(render.waitForFinished(30000));
  const QImage page(prefix + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  int dark = 0;
  const QRect spot(int(page.width() * 0.40), int(page.height() * 0.36), int(page.width() * 0.2), int(page.height() * 0.08));
  for (int y = spot.top(); y <= spot.bottom(); ++y)
    for (int x = spot.left(); x <= spot.right(); ++x)
      if (qGray(page.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 10) << "no ink at the spot";
}

}  // namespace
}  // namespace folvane::app::test
