// The signature screens on a real window with the fingerprint check
// answered by a fake daemon: the lock, the pad in both modes, cards with
// badges, and the delete dialog.
#include "support/signature_window.h"

namespace folvane::app::test {
namespace {

TEST(SignatureScreensWindow, LockPadCardsAndDeleteDialog) {
  SignatureWindow w;
  w.fprintd.statuses = {QStringLiteral("verify-no-match")};
  openPanel(w, 1100);
  if (HasFatalFailure()) return;

  // The question is asked at once; a no leaves the lock without an error.
  ASSERT_TRUE(spinUntil([&] { return w.fprintd.calls.contains(QStringLiteral("Release")); }, 10000));
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-unlock") && w.item("sign-unlock")->isEnabled(); }));
  EXPECT_EQ(w.item("sign-lock-error"), nullptr);
  shoot(w.window, QStringLiteral("lock"));

  w.fprintd.statuses = {QStringLiteral("verify-match")};
  clickItem(w.window, w.item("sign-unlock"));
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-open") != nullptr; }, 10000));
  EXPECT_EQ(w.item("sign-hint")->property("text").toString(),
            QStringLiteral("Teken je handtekening één keer. Daarna zet je hem met één klik neer."));

  // Drawing: a stroke and a one-click dot.
  QTest::qWait(400);  // the open view settles
  clickItem(w.window, w.item("sign-new"));
  if (!spinUntil([&] { return w.padModel() != nullptr; }, 15000)) shoot(w.window, QStringLiteral("no-pad"));
  ASSERT_NE(w.padModel(), nullptr);
  QObject* pad = w.padModel();
  EXPECT_EQ(pad->property("name").toString(), QStringLiteral("Handtekening"));
  QQuickItem* area = w.item("pad-draw");
  ASSERT_NE(area, nullptr);
  drawStroke(w.window, area, wave(area));
  clickItem(w.window, area, QPointF(area->width() * 0.9, area->height() * 0.3));
  QTest::mousePress(w.window, Qt::RightButton, Qt::NoModifier, area->mapToScene(QPointF(30, 30)).toPoint());
  QTest::mouseRelease(w.window, Qt::RightButton, Qt::NoModifier, area->mapToScene(QPointF(30, 30)).toPoint());
  EXPECT_TRUE(pad->property("hasStrokes").toBool());
  shoot(w.window, QStringLiteral("pad-draw"));

  // A picture, then one with no ink.
  clickItem(w.window, w.item("pad-mode-1"));
  ASSERT_EQ(pad->property("mode").toInt(), 1);
  EXPECT_FALSE(w.item("pad-save")->isEnabled());
  const QString png = w.home.filePath("scan.png");
  writePng(png, QColor(20, 30, 90));
  QMetaObject::invokeMethod(pad, "loadFile", Q_ARG(QUrl, QUrl::fromLocalFile(png)));
  ASSERT_TRUE(spinUntil([&] { return pad->property("hasPicture").toBool(); }, 10000));
  shoot(w.window, QStringLiteral("pad-picture"));
  const QString blank = w.home.filePath("blank.png");
  writePng(blank, Qt::white);
  QMetaObject::invokeMethod(pad, "loadFile", Q_ARG(QUrl, QUrl::fromLocalFile(blank)));
  ASSERT_TRUE(spinUntil([&] { return !pad->property("error").toString().isEmpty(); }, 10000));
  EXPECT_EQ(w.item("pad-picture-text")->property("text").toString(),
            QStringLiteral("Geen handtekening gevonden in de afbeelding."));
  shoot(w.window, QStringLiteral("pad-picture-error"));

  // Back to the drawing, which was kept, and save it.
  clickItem(w.window, w.item("pad-mode-0"));
  ASSERT_TRUE(w.item("pad-save")->isEnabled());
  clickItem(w.window, w.item("pad-save"));
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-card-0") != nullptr; }, 10000));

  // Two more through the pad's picture mode, so the cards carry badges.
  for (int i = 0; i < 2; ++i) {
    QTest::qWait(400);
    clickItem(w.window, w.item("sign-new"));
    ASSERT_TRUE(spinUntil([&] { return w.padModel() != nullptr; }, 15000));
    QObject* next = w.padModel();
    next->setProperty("mode", 1);
    QMetaObject::invokeMethod(next, "loadFile", Q_ARG(QUrl, QUrl::fromLocalFile(png)));
    ASSERT_TRUE(spinUntil([&] { return next->property("hasPicture").toBool(); }, 10000));
    QMetaObject::invokeMethod(next, "save");
    ASSERT_TRUE(spinUntil([&] { return w.item(i == 0 ? "sign-card-1" : "sign-card-2") != nullptr; }, 10000));
  }
  shoot(w.window, QStringLiteral("cards"));

  // The delete dialog for the second card.
  QQuickItem* card = w.item("sign-card-1");
  QTest::mouseMove(w.window, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
  QQuickItem* remove = findIn(card, QStringLiteral("sign-delete"));
  ASSERT_NE(remove, nullptr);
  QMetaObject::invokeMethod(remove, "clicked");
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    dialog = w.window->findChild<QObject*>(QStringLiteral("sign-delete-dialog"));
    return dialog && dialog->property("opened").toBool();
  }));
  EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("\"Paraaf\" verwijderen?"));
  shoot(w.window, QStringLiteral("delete-dialog"));
  QMetaObject::invokeMethod(dialog, "accept");
  ASSERT_TRUE(spinUntil([&] { return w.item("sign-card-2") == nullptr; }, 10000));
}

}  // namespace
}  // namespace folvane::app::test
