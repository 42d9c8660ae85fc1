// Undo in the program's window: an image placed by a click, moved and
// resized with the mouse, duplicated with Ctrl+D and the copy removed with
// Delete; each Ctrl+Z then takes back the newest change, down to the check
// mark placed first, restoring the placements exactly as they were.
#include <QImage>

#include "support/viewer_window.h"

namespace folvane::test {
namespace {

struct Shown {
  QString id;
  QRectF rect;  // pixels of the page as drawn
  bool operator==(const Shown&) const = default;
};

struct State {
  QList<Shown> placements;
  QString selected;
  bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& p) {
  return out << p.id.toStdString() << " (" << p.rect.x() << ", " << p.rect.y() << ", " << p.rect.width() << " x "
             << p.rect.height() << ")";
}

std::ostream& operator<<(std::ostream& out, const State& s) {
  for (const Shown& p : s.placements) out << p << " ";
  return out << "selected: " << s.selected.toStdString();
}

// What the page's placement layer shows, and the session's selection.
State stateOf(QObject* layer, QObject* session) {
  State state;
  for (const QVariant& entry : layer->property("items").toList()) {
    const QVariantMap p = entry.toMap();
    state.placements.append({p.value("id").toString(), QRectF(p.value("x").toDouble(), p.value("y").toDouble(),
                                                              p.value("w").toDouble(), p.value("h").toDouble())});
  }
  state.selected = session->property("selectedId").toString();
  return state;
}

void drag(QQuickWindow* window, QPoint from, QPoint to) {
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  const int steps = 12;
  for (int i = 1; i <= steps; ++i) {
    QTest::mouseMove(window, from + (to - from) * i / steps);
    QTest::qWait(15);
  }
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
  QTest::qWait(100);
}

TEST(PlacementUndoWindow, EachChangeIsUndoneInReverseOrder) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  QObject* session = v.session;
  QObject* layer = findInItems(v.window->contentItem(), QStringLiteral("placementLayerModel-0"));
  ASSERT_NE(layer, nullptr);
  QQuickItem* page = v.item("pageImage-0");
  ASSERT_NE(page, nullptr);
  const auto count = [&] { return layer->property("items").toList().size(); };
  const auto rectOf = [&](const QString& id) {
    for (const Shown& p : stateOf(layer, session).placements)
      if (p.id == id) return p.rect;
    return QRectF();
  };
  const auto scene = [&](QPointF at) { return page->mapToScene(at).toPoint(); };
  QList<State> states{stateOf(layer, session)};  // the check mark

  // An image, picked and placed with a click on the page.
  const QString picturePath = v.home.filePath(QStringLiteral("plaatje.png"));
  QImage picture(120, 80, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(picturePath));
  QMetaObject::invokeMethod(v.state, "chooseTool", Q_ARG(QString, QStringLiteral("image")));
  QObject* imageDialog = findInItems(v.window->contentItem(), QStringLiteral("imageDialog"));
  ASSERT_NE(imageDialog, nullptr);
  ASSERT_TRUE(spinUntil([&] { return imageDialog->property("shown").toBool(); })) << "no image dialog";
  QObject* picker = v.state->property("imagePicker").value<QObject*>();
  QMetaObject::invokeMethod(picker, "answerFiles", Q_ARG(int, imageDialog->property("ticket").toInt()),
                            Q_ARG(QList<QUrl>, QList<QUrl>{QUrl::fromLocalFile(picturePath)}));
  QMetaObject::invokeMethod(imageDialog, "close");
  ASSERT_TRUE(spinUntil([&] { return !imageDialog->property("shown").toBool(); }));
  ASSERT_TRUE(spinUntil([&] { return session->property("isArmed").toBool(); })) << "the image was not armed";
  const QPoint click = scene(QPointF(0.3 * page->width(), 0.32 * page->height()));
  QTest::mouseMove(v.window, click);
  QTest::qWait(50);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, click);
  ASSERT_TRUE(spinUntil([&] { return count() == 2; })) << "the image was not placed";
  const QString image = stateOf(layer, session).placements.last().id;
  states.append(stateOf(layer, session));

  // Moved by dragging it.
  const QRectF placed = rectOf(image);
  drag(v.window, scene(placed.center()), scene(placed.center() + QPointF(60, -60)));
  ASSERT_NE(rectOf(image), placed) << "the drag did not move the image";
  states.append(stateOf(layer, session));

  // Resized by its handle.
  QQuickItem* box = v.item(qPrintable(QStringLiteral("placement-") + image));
  ASSERT_NE(box, nullptr);
  QQuickItem* grip = findIn(box, QStringLiteral("resizeGrip"));
  ASSERT_NE(grip, nullptr) << "the moved image shows no handle";
  const QPoint handle = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
  const double before = rectOf(image).width();
  drag(v.window, handle, handle + QPoint(60, 0));
  ASSERT_GT(rectOf(image).width(), before) << "the handle did not resize the image";
  states.append(stateOf(layer, session));

  // Ctrl+D, then Delete removes the copy.
  QTest::keyClick(v.window, Qt::Key_D, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return count() == 3; })) << "Ctrl+D made no copy";
  states.append(stateOf(layer, session));
  QTest::keyClick(v.window, Qt::Key_Delete);
  ASSERT_TRUE(spinUntil([&] { return count() == 2; })) << "Delete removed nothing";
  ASSERT_EQ(stateOf(layer, session).placements.last().id, image) << "Delete took the wrong placement";

  // Each Ctrl+Z brings back the state before the newest change.
  for (qsizetype i = states.size() - 1; i >= 0; --i) {
    const State current = stateOf(layer, session);
    QTest::keyClick(v.window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return stateOf(layer, session) != current; }))
        << "Ctrl+Z changed nothing; expected " << states[i];
    EXPECT_EQ(stateOf(layer, session).placements, states[i].placements) << "after undo towards state " << i;
  }
  // And the check mark goes last.
  QTest::keyClick(v.window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(spinUntil([&] { return count() == 0; }));
}

}  // namespace
}  // namespace folvane::test
