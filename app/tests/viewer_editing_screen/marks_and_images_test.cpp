// The check tool (K) and the image tool (I) on the program's screen: the
// pill, marks placed, removed and ticked by clicks; a picked PNG placed,
// moved against the page edge and resized by its handle.
#include <QImage>
#include <QQuickItem>
#include <QUrl>

#include "viewer_editing_screen/editing_screen.h"

namespace folvane::test {
namespace {

TEST_F(EditingScreen, CheckToolPlacesRemovesAndTicksMarks) {
  key(Qt::Key_K);
  ASSERT_TRUE(spinUntil([&] { return tool() == "check"; }));
  ASSERT_TRUE(spinUntil([&] { return item("statusPill") && item("statusPill")->isVisible(); }));
  EXPECT_EQ(item("statusPillText")->property("text").toString(), "Klik op de pagina om een vinkje te zetten");
  EXPECT_EQ(item("statusPillButton")->property("text").toString(), "Klaar (Esc)");
  EXPECT_FALSE(item("pillMarkKindPicker")->isVisible());  // the wide toolbar holds the picker

  click(at(0.3, 0.3));
  click(at(0.5, 0.3));
  click(at(0.7, 0.3));
  ASSERT_EQ(pending(), 3);
  EXPECT_EQ(tool(), "check");  // a mark stays armed

  // A click on a placed check mark removes it and places nothing.
  const QStringList before = ids();
  QQuickItem* first = item("placement-" + before.first());
  ASSERT_NE(first, nullptr);
  click(centreOf(first));
  EXPECT_EQ(pending(), 2);
  EXPECT_FALSE(ids().contains(before.first()));

  // The box kind places a checkbox; clicks on it tick and untick it.
  session_->setProperty("markKind", 2);
  ASSERT_TRUE(spinUntil([&] {
    return item("statusPillText")->property("text").toString().startsWith("Klik op de pagina om een selectievakje");
  }));
  click(at(0.5, 0.42));
  ASSERT_EQ(pending(), 3);
  const QString box = ids().last();
  EXPECT_EQ(describe(box).value("kind").toString(), "checkbox");
  EXPECT_FALSE(describe(box).value("ticked").toBool());
  click(centreOf(item("placement-" + box)));
  EXPECT_TRUE(describe(box).value("ticked").toBool());
  click(centreOf(item("placement-" + box)));
  EXPECT_FALSE(describe(box).value("ticked").toBool());
  EXPECT_EQ(pending(), 3);

  // The pill's button stops placing and leaves the check tool.
  QMetaObject::invokeMethod(item("statusPillButton"), "clicked");
  EXPECT_TRUE(spinUntil([&] { return tool() == "read"; }));
}

class NarrowEditingScreen : public EditingScreen {
 protected:
  int windowWidth() const override { return 700; }
};

TEST_F(NarrowEditingScreen, TheCheckPillHoldsTheDarkKindPicker) {
  key(Qt::Key_K);
  ASSERT_TRUE(spinUntil([&] { return item("statusPill") && item("statusPill")->isVisible(); }));
  EXPECT_EQ(item("statusPillText")->property("text").toString(), "Klik op de pagina om een vinkje te zetten");
  QQuickItem* picker = item("pillMarkKindPicker");
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());

  // Its toggles pick the kind: the box toggle makes the box current, the
  // pill says so and the next click places a checkbox.
  QQuickItem* boxToggle = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (boxToggle = findIn(picker, QStringLiteral("markKind-box"))) != nullptr; }));
  ASSERT_TRUE(spinUntil([&] { return boxToggle->width() > 0 && boxToggle->isVisible(); }));
  click(centreOf(boxToggle));
  EXPECT_TRUE(spinUntil([&] { return session_->property("markKind").toInt() == 2; }))
      << "the pill's box toggle did not pick the box";
  EXPECT_TRUE(spinUntil([&] {
    return item("statusPillText")->property("text").toString().startsWith("Klik op de pagina om een selectievakje");
  }));
  click(at(0.5, 0.3));
  ASSERT_EQ(pending(), 1);
  EXPECT_EQ(describe(ids().first()).value("kind").toString(), "checkbox");
  EXPECT_EQ(tool(), "check");
}

TEST_F(EditingScreen, APickedImageIsPlacedAndStopsAtThePageEdge) {
  // A 200 × 100 picture.
  QImage picture(200, 100, QImage::Format_ARGB32);
  picture.fill(QColor(30, 120, 200));
  const QString png = home_.filePath("picture.png");
  ASSERT_TRUE(picture.save(png));

  key(Qt::Key_I);
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    dialog = viewer_->findChild<QObject*>(QStringLiteral("imageDialog"));
    return dialog && dialog->property("shown").toBool();
  })) << "no file dialog";
  EXPECT_EQ(dialog->property("title").toString(), "Afbeelding kiezen");
  // The file chosen in the dialog, as its answer hands it on.
  QObject* picker = state_->property("imagePicker").value<QObject*>();
  QMetaObject::invokeMethod(picker, "answerFiles", Q_ARG(int, dialog->property("ticket").toInt()),
                            Q_ARG(QList<QUrl>, QList<QUrl>{QUrl::fromLocalFile(png)}));
  QMetaObject::invokeMethod(dialog, "close");
  // A click lands on the page only once the modal chooser has left the screen.
  ASSERT_TRUE(spinUntil([&] { return !dialog->property("shown").toBool(); })) << "the chooser stays";
  ASSERT_TRUE(spinUntil([&] {
    return item("statusPillText") &&
           item("statusPillText")->property("text").toString() == "Klik op de pagina om de afbeelding te plaatsen";
  })) << "the image was not armed";

  click(at(0.5, 0.2));
  ASSERT_EQ(pending(), 1);
  const QString id = ids().first();
  EXPECT_EQ(selectedId(), id);
  EXPECT_EQ(describe(id).value("kind").toString(), "image");

  // Dragged far past the right edge: it stops at the edge.
  QQuickItem* box = item("placement-" + id);
  ASSERT_NE(box, nullptr);
  const QPoint from = centreOf(box);
  drag(from, QPoint(window_->width() - 4, from.y()));  // past the page's right edge
  QRectF r = describe(id).value("rect").toRectF();
  EXPECT_NEAR(r.right(), 1.0, 1e-9);
  EXPECT_EQ(pending(), 1);
  EXPECT_TRUE(state_->property("selectionText").toString().isEmpty());  // the drag selected no text

  // Selected, it shows its resize handle.
  QQuickItem* handle = nullptr;
  for (QQuickItem* child : item("placement-" + id)->childItems()) {
    if (child->objectName() == "resizeHandle") handle = child;
  }
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(handle->isVisible());

  // Its handle resizes it from the top-left corner: only the horizontal
  // travel counts and the picture keeps its 2 : 1 shape.
  const double pageW = page()->width(), pageH = page()->height();
  const QRectF before = describe(id).value("rect").toRectF();
  const double width0 = before.width() * pageW;
  ASSERT_GT(width0, 80);
  const QPoint grip = handle->mapToScene(QPointF(4, 4)).toPoint();
  drag(grip, grip + QPoint(-40, 30));
  r = describe(id).value("rect").toRectF();
  EXPECT_NEAR(r.width() * pageW, width0 - 40, 1.5);
  EXPECT_NEAR(r.width() * pageW / (r.height() * pageH), 2.0, 0.02);
  EXPECT_NEAR(r.left(), before.left(), 1e-9);
  EXPECT_NEAR(r.top(), before.top(), 1e-9);

  // Dragged far to the left it stops at 24 px wide.
  drag(centreOf(handle), QPoint(4, centreOf(handle).y()));
  r = describe(id).value("rect").toRectF();
  EXPECT_NEAR(r.width() * pageW, 24, 0.01);
  EXPECT_NEAR(r.height() * pageH, 12, 0.01);
  EXPECT_NEAR(r.left(), before.left(), 1e-9);
  EXPECT_NEAR(r.top(), before.top(), 1e-9);

  // And grows again from there.
  drag(centreOf(handle), centreOf(handle) + QPoint(36, 0));
  r = describe(id).value("rect").toRectF();
  EXPECT_NEAR(r.width() * pageW, 60, 1.5);
  EXPECT_NEAR(r.width() * pageW / (r.height() * pageH), 2.0, 0.05);
  EXPECT_EQ(pending(), 1);
  EXPECT_TRUE(state_->property("selectionText").toString().isEmpty());  // no text was selected
}

}  // namespace
}  // namespace folvane::test
