// Text selection on the program's screen with the real core: a drag over a
// line selects that line (as pdftotext reads it), its menu copies it and
// searches for it; Ctrl+F takes the selection as the query.
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include "viewer_editing_screen/editing_screen.h"

namespace folvane::test {
namespace {

QString folded(QString text) { return text.simplified(); }

// The line of the first page holding `word`, as pdftotext reads it.
QString pdftotextLine(const QString& pdf, const QString& word) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("1"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return QString();
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    if (line.contains(word)) return folded(line);
  }
  return QString();
}

class SelectionScreen : public EditingScreen {
 protected:
  // Drags across the second line, from left of it to right of it.
  void selectSecondLine() {
    const double y = 194.0 / 842;
    drag(at(40.0 / 595, y), at(500.0 / 595, y));
    ASSERT_TRUE(spinUntil([&] { return !selection().isEmpty(); }, 10000)) << "nothing was selected";
  }
  QString selection() const { return state_->property("selectionText").toString(); }
  QObject* menu() const { return viewer_->findChild<QObject*>(QStringLiteral("selectionMenu")); }
  bool menuOpen() const { return menu() && menu()->property("visible").toBool(); }
  void rightClick(QPoint p) {
    QTest::mouseClick(window_, Qt::RightButton, Qt::NoModifier, p);
    wait(100);
  }
};

TEST_F(SelectionScreen, ADragOverALineSelectsThatLine) {
  const QString expected = pdftotextLine(pdfPath_, QStringLiteral("Tweede"));
  ASSERT_FALSE(expected.isEmpty()) << "pdftotext did not read the line";
  selectSecondLine();
  EXPECT_EQ(folded(selection()), expected);
  EXPECT_EQ(state_->property("selectionPage").toInt(), 0);
  EXPECT_FALSE(state_->property("selectionRects").toList().isEmpty());

  // A left press clears it.
  click(at(0.5, 0.45));
  EXPECT_TRUE(spinUntil([&] { return selection().isEmpty(); }));
}

// The read tool's text hotspots lie over the selection: a drag that starts
// on a word still selects, a double click on it still edits it.
TEST_F(SelectionScreen, ADragFromInsideTheTextSelectsAndADoubleClickEditsIt) {
  const QString line = pdftotextLine(pdfPath_, QStringLiteral("Tweede"));
  ASSERT_FALSE(line.isEmpty()) << "pdftotext did not read the line";
  ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("textHotspot")) != nullptr; }, 20000))
      << "no hotspots over the text";
  const double y = 194.0 / 842;
  drag(at(110.0 / 595, y), at(215.0 / 595, y));
  ASSERT_TRUE(spinUntil([&] { return !selection().isEmpty(); }, 10000)) << "a drag that started on text selected nothing";
  EXPECT_TRUE(line.contains(folded(selection()))) << selection().toStdString();
  EXPECT_LT(folded(selection()).size(), line.size());  // only the part dragged over
  EXPECT_EQ(item(QStringLiteral("textInlineEditor")), nullptr);

  QTest::mouseDClick(window_, Qt::LeftButton, Qt::NoModifier, at(110.0 / 595, y));
  QQuickItem* editor = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (editor = item(QStringLiteral("textInlineEditor"))) && editor->isVisible(); },
                        5000))
      << "a double click on text opened no editor";
  QQuickItem* field = item(QStringLiteral("inlineTextField"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->property("text").toString().contains(QStringLiteral("Tweede")));
}

TEST_F(SelectionScreen, TheMenuOfTheSelectionCopiesItAndNoSelectionHasNoMenu) {
  rightClick(at(0.5, 0.5));
  EXPECT_FALSE(menuOpen()) << "a menu without a selection";

  selectSecondLine();
  rightClick(at(0.5, 194.0 / 842));
  ASSERT_TRUE(spinUntil([&] { return menuOpen(); })) << "no menu on the selection";
  QQuickItem* copy = item(QStringLiteral("menu-copy"));
  QQuickItem* find = item(QStringLiteral("menu-find"));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Kopiëren"));
  EXPECT_EQ(copy->property("keys").toString(), "Ctrl+C");
  EXPECT_EQ(find->property("text").toString(), "Zoeken in document");
  EXPECT_EQ(find->property("keys").toString(), "Ctrl+F");
  EXPECT_TRUE(copy->isEnabled());

  QGuiApplication::clipboard()->clear();
  click(centreOf(copy));
  EXPECT_TRUE(spinUntil([&] { return !menuOpen(); }));
  EXPECT_TRUE(spinUntil([&] { return toast() == "Tekst gekopieerd"; })) << toast().toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), selection());

  // A right click on the other page, with the selection kept on the first,
  // opens no menu either.
  ASSERT_FALSE(selection().isEmpty());
  QObject* canvas = state_->property("canvas").value<QObject*>();
  QMetaObject::invokeMethod(canvas, "goToPage", Q_ARG(int, 1), Q_ARG(bool, false));
  QQuickItem* second = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    second = item(QStringLiteral("pageImage-1"));
    if (!second || !second->isVisible()) return false;
    const QRectF shown = second->mapRectToScene(second->boundingRect()).intersected(QRectF(0, 0, window_->width(), window_->height()));
    return shown.height() > 100;
  })) << "the second page did not come into view";
  const QRectF shown =
      second->mapRectToScene(second->boundingRect()).intersected(QRectF(0, 0, window_->width(), window_->height()));
  rightClick(shown.center().toPoint());
  EXPECT_FALSE(menuOpen()) << "a menu on a page without the selection";
  EXPECT_EQ(state_->property("selectionPage").toInt(), 0);
}

TEST_F(SelectionScreen, ControlFTakesTheSelectionAsTheQuery) {
  selectSecondLine();
  QSignalSpy asked(state_, SIGNAL(searchFieldRequested(QString)));
  key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return !asked.isEmpty(); }));
  EXPECT_TRUE(state_->property("searchOpen").toBool());
  EXPECT_EQ(asked.first().first().toString(), folded(selection()));
}

}  // namespace
}  // namespace folvane::test
