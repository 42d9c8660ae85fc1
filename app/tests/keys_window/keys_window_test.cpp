// The viewer's keys as the X server delivers them (xdotool on the private X
// server): Ctrl with the keypad's plus and minus zooms like Ctrl++ and Ctrl+-,
// and a held arrow key repeats until it is let go.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

class KeysWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    const QString pdfPath = home_.filePath(QStringLiteral("pagina's.pdf"));
    {
      QPdfWriter pdf(pdfPath);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      pdf.setResolution(72);
      QPainter p(&pdf);
      for (int i = 0; i < 12; ++i) {
        if (i > 0) pdf.newPage();
        p.drawText(QPointF(60, 160), QStringLiteral("Pagina %1").arg(i + 1));
      }
    }
    QString error;
    window_ = openProgramWindow(engine_, home_, {pdfPath}, 1280, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    owned_.reset(window_.data());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
          QQuickItem* page = item("pageImage-0");
          return page && page->property("hasImage").toBool();
        },
        30000))
        << "the first page was not drawn";
    QQuickItem* viewer = item("viewer");
    ASSERT_NE(viewer, nullptr);
    canvas_ = viewer->property("viewerState").value<QObject*>()->property("canvas").value<QObject*>();
    ASSERT_NE(canvas_, nullptr);
    column_ = item("pageColumn");
    ASSERT_NE(column_, nullptr);
    QTest::qWait(350);  // the viewer's fade-in
  }

  QQuickItem* item(const char* name) const { return findIn(window_->contentItem(), QString::fromLatin1(name)); }
  double zoom() const { return canvas_->property("zoom").toDouble(); }
  double contentY() const { return column_->property("contentY").toDouble(); }

  // Runs xdotool with `arguments` while the window keeps taking events.
  void xdotool(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForStarted()) << "xdotool is not installed";
    ASSERT_TRUE(spinUntil([&] { return process.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    QTest::qWait(50);
  }

  QTemporaryDir home_;
  QQmlEngine engine_;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<QQuickWindow> owned_;
  QObject* canvas_ = nullptr;
  QQuickItem* column_ = nullptr;
};

TEST_F(KeysWindow, KeypadZoomAndHeldKeys) {
  const double start = zoom();
  xdotool({"key", "ctrl+KP_Add"});
  ASSERT_TRUE(spinUntil([&] { return zoom() > start + 1e-6; }, 5000)) << "Ctrl+keypad plus: " << zoom();
  const double larger = zoom();
  xdotool({"key", "ctrl+KP_Add"});
  ASSERT_TRUE(spinUntil([&] { return zoom() > larger + 1e-6; }, 5000)) << "a second Ctrl+keypad plus: " << zoom();
  const double largest = zoom();
  xdotool({"key", "ctrl+KP_Subtract"});
  ASSERT_TRUE(spinUntil([&] { return std::abs(zoom() - larger) < 1e-6; }, 5000))
      << "Ctrl+keypad minus: " << zoom() << " after " << largest;
  // Without Ctrl the keypad's plus does not zoom.
  xdotool({"key", "KP_Add"});
  QTest::qWait(300);
  EXPECT_NEAR(zoom(), larger, 1e-6);

  // A held arrow key repeats until released (same window: a second program
  // window in one process does not get its first page drawn).
  const double top = contentY();
  xdotool({"key", "Down"});
  ASSERT_TRUE(spinUntil([&] { return std::abs(contentY() - top - 80) < 1; }, 5000)) << "one Down: " << contentY();

  // Held for well over the repeat delay: it goes on scrolling.
  xdotool({"keydown", "Down"});
  QTest::qWait(1500);
  xdotool({"keyup", "Down"});
  QTest::qWait(500);  // the last scroll ends
  const double held = contentY();
  EXPECT_GT(held - top, 80 * 4) << "a held Down did not repeat";
  // Released: it stops.
  QTest::qWait(500);
  EXPECT_NEAR(contentY(), held, 1) << "it went on after the key was let go";
}

}  // namespace
}  // namespace folvane::test
