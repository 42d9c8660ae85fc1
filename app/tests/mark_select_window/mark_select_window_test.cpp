// Selecting a placed mark in the program's window: K, a click that places a
// check mark, Escape, then a click on the mark selects it: its resize handle
// and the bar "Vinkje · Dupliceren · Verwijderen" show, and "Verwijderen"
// in that bar removes it.
#include "support/viewer_window.h"

namespace folvane::test {
namespace {

QPoint onPage(QQuickItem* page, double x, double y) {
  return page->mapToScene(QPointF(x * page->width(), y * page->height())).toPoint();
}

QQuickItem* withText(QQuickItem* item, const QString& text) {
  if (item->property("text").toString() == text) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = withText(child, text)) return found;
  }
  return nullptr;
}

bool shown(QQuickItem* item) { return item && item->isVisible() && item->opacity() > 0.99; }

TEST(MarkSelectWindow, AClickOnAPlacedMarkSelectsIt) {
  ViewerWindow v;
  openViewer(v);
  if (HasFatalFailure()) return;
  QObject* session = v.session;
  const auto armed = [&] { return session->property("isArmed").toBool(); };
  const auto count = [&] { return session->property("pendingCount").toInt(); };
  const auto selected = [&] { return session->property("selectedId").toString(); };
  QObject* layer = findInItems(v.window->contentItem(), QStringLiteral("placementLayerModel-0"));
  ASSERT_NE(layer, nullptr);
  QQuickItem* page = v.item("pageImage-0");
  ASSERT_NE(page, nullptr);

  QTest::keyClick(v.window, Qt::Key_K);
  ASSERT_TRUE(spinUntil([&] { return armed(); })) << "K armed no mark";
  const QPoint at = onPage(page, 0.4, 0.3);
  QTest::mouseMove(v.window, at);
  QTest::qWait(50);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(spinUntil([&] { return count() == 1; })) << "the click placed no mark";
  const QVariantMap placed = layer->property("items").toList().value(0).toMap();
  const QString mark = placed.value("id").toString();

  QTest::keyClick(v.window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return !armed(); })) << "Escape left the mark armed";
  QTest::qWait(200);

  // A click on the mark, nothing armed: it is selected, and stays so.
  const QPoint onMark = page->mapToScene(QPointF(placed.value("x").toDouble() + placed.value("w").toDouble() / 2,
                                                  placed.value("y").toDouble() + placed.value("h").toDouble() / 2))
                            .toPoint();
  QTest::mouseMove(v.window, onMark);
  QTest::qWait(50);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, onMark);
  QTest::qWait(400);  // the bar fades in
  EXPECT_EQ(selected(), mark) << "the click did not select the mark";
  EXPECT_NE(v.item("resizeGrip"), nullptr);
  EXPECT_TRUE(shown(v.item("resizeHandle"))) << "no resize handle on the selected mark";
  QQuickItem* bar = v.item("selectionBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(spinUntil([&] { return shown(bar); })) << "the selection bar did not show";
  QQuickItem* label = v.item("selectionBarLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->property("text").toString(), "Vinkje");

  // "Verwijderen" in the bar removes it.
  EXPECT_NE(withText(bar, "Dupliceren"), nullptr);
  QQuickItem* remove = withText(bar, "Verwijderen");
  ASSERT_NE(remove, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier,
                    remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2)).toPoint());
  EXPECT_TRUE(spinUntil([&] { return count() == 0; })) << "Verwijderen left the mark";

  // A click on free page area, with a mark selected, clears the selection.
  QTest::keyClick(v.window, Qt::Key_K);
  ASSERT_TRUE(spinUntil([&] { return armed(); }));
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(spinUntil([&] { return count() == 1; }));
  QTest::keyClick(v.window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return !armed(); }));
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, onMark);
  ASSERT_TRUE(spinUntil([&] { return !selected().isEmpty(); }));
  QTest::qWait(300);  // not a double click
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, onPage(page, 0.75, 0.3));
  EXPECT_TRUE(spinUntil([&] { return selected().isEmpty(); })) << "a click beside it kept the selection";
}

}  // namespace
}  // namespace folvane::test
