// The text tool's first click in the program window on a real X server,
// made at once after the tool is chosen on a page just jumped to, before
// the page's text blocks are read: a click on a line opens that line's
// editor (never a new box on top of it), a click on free page area makes a
// new box with the caret.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "support/each_case_alone.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"
#include "support/text_edit_checks.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;
constexpr int kPages = 8;

// Eight A4 pages by reportlab, each with one Helvetica 14 pt line whose
// baseline lies 100 pt below the page's top: "Regel op pagina N".
QString linesPages(const QTemporaryDir& dir) {
  static const char* script = R"(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842), invariant=1)
for n in range(1, 9):
    c.setFont("Helvetica", 14)
    c.drawString(72, 742, "Regel op pagina %d" % n)
    c.showPage()
c.save()
)";
  const QString pdf = dir.filePath(QStringLiteral("regels.pdf"));
  int code = -1;
  const QString said =
      toolOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), pdf}, &code);
  EXPECT_EQ(code, 0) << said.toStdString();
  return pdf;
}

bool focused(QQuickWindow* window, const char* name) {
  QQuickItem* field = shownItem(window, name);
  return field && field->hasActiveFocus();
}

// Opens the document, jumps to its last page (a far jump: no glide) and,
// as soon as that page lies in the window, chooses the text tool and
// clicks at `at` (points from the page's top left); `hotspots` says
// whether the page's text had hotspots when the click was made.
class TextToolFirstClickWindow : public ::testing::Test {
 protected:
  ~TextToolFirstClickWindow() override { delete window.data(); }

  void clickAtOnce(QPointF at) {
    ASSERT_TRUE(home.isValid());
    const QString pdf = linesPages(home);
    QString error;
    window = openProgramWindow(engine, home, {pdf}, 1360, error);
    ASSERT_NE(window, nullptr) << error.toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
          QQuickItem* first = shownItem(window, "pageImage-0");
          return first && first->property("hasImage").toBool();
        },
        kCoreTimeoutMs))
        << "the first page was not drawn";
    QTest::qWait(350);  // the viewer's fade-in
    QTest::keyClick(window, Qt::Key_End);
    const QByteArray lastName = "pageImage-" + QByteArray::number(kPages - 1);
    ASSERT_TRUE(spinUntil(
        [&] {
          page = shownItem(window, lastName.constData());
          if (!page || page->height() <= 0) return false;
          const double top = page->mapToScene(QPointF(0, 0)).y();
          return top >= 0 && top + page->height() * 0.4 <= window->height();
        },
        kCoreTimeoutMs))
        << "the last page is not in the window";
    QTest::keyClick(window, Qt::Key_T);
    ASSERT_TRUE(spinUntil([&] { return shownText(window, "viewerNotice").startsWith(QStringLiteral("Klik op tekst")); }))
        << "the text tool is not on";
    hotspots = shownItem(window, "textHotspot") != nullptr;
    clickOnPage(at);
  }

  // A click at `at`, points from the last page's top left.
  void clickOnPage(QPointF at) {
    const QPointF point = page->mapToScene(QPointF(at.x() / 595 * page->width(), at.y() / 842 * page->height()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
  }

  std::string when() const { return hotspots ? "hotspots shown at the click" : "hotspots not yet shown at the click"; }

  QTemporaryDir home;
  QQmlEngine engine;
  QPointer<QQuickWindow> window;
  QQuickItem* page = nullptr;  // the last page
  bool hotspots = false;
};

TEST_F(TextToolFirstClickWindow, AClickOnALineBeforeItsPageIsReadOpensThatLinesEditor) {
  ASSERT_NO_FATAL_FAILURE(clickAtOnce(QPointF(110, 96)));
  ASSERT_TRUE(spinUntil([&] { return focused(window, "inlineTextField"); }, kCoreTimeoutMs))
      << "no editor of the line (" << when() << "; a box "
      << (shownItem(window, "placementTextField") ? "was made" : "was not made") << ")";
  EXPECT_EQ(shownItem(window, "inlineTextField")->property("text").toString(), QStringLiteral("Regel op pagina 8"));
  EXPECT_EQ(shownItem(window, "placementTextField"), nullptr) << "a new box on top of the line";
}

TEST_F(TextToolFirstClickWindow, AClickOnFreeAreaBeforeItsPageIsReadMakesABoxWithTheCaret) {
  ASSERT_NO_FATAL_FAILURE(clickAtOnce(QPointF(300, 300)));
  ASSERT_TRUE(spinUntil([&] { return focused(window, "placementTextField"); }, kCoreTimeoutMs))
      << "no box editor (" << when() << ")";
  EXPECT_EQ(shownItem(window, "inlineTextField"), nullptr);
  typeAsKeys(window, QStringLiteral("Nieuw"));
  EXPECT_TRUE(spinUntil(
      [&] { return shownItem(window, "placementTextField")->property("text").toString() == QStringLiteral("Nieuw"); }));
}

// Another window takes the keyboard while a new box is open (the user
// switches to another program and back): the box stays, even empty, its
// caret comes back and typing goes on.
TEST_F(TextToolFirstClickWindow, ANewBoxKeepsTypingWhenTheWindowLosesTheKeyboardAndGetsItBack) {
  ASSERT_NO_FATAL_FAILURE(clickAtOnce(QPointF(300, 300)));
  ASSERT_TRUE(spinUntil([&] { return focused(window, "placementTextField"); }, kCoreTimeoutMs)) << when();
  QWindow other;
  other.resize(200, 200);
  other.show();
  other.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QTest::qWait(200);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(spinUntil([&] { return focused(window, "placementTextField"); }))
      << "the box's caret did not come back; the box is " << (shownItem(window, "placementTextField") ? "shown" : "gone");
  typeAsKeys(window, QStringLiteral("Nieuw"));
  EXPECT_TRUE(spinUntil(
      [&] { return shownItem(window, "placementTextField")->property("text").toString() == QStringLiteral("Nieuw"); }));
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
