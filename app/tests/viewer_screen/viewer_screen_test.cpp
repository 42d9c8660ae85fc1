// The viewer screen in the running application: the program's QML module
// and core are loaded as the program loads them, with a generated PDF as the
// argument, and the tests act as the user does (keys, wheel, the navigator's
// field, closing the window) and look where the pages went.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

constexpr int kPages = 12;

// A4 pages, each with its number and a bar across the top.
void writePdf(const QString& path, int pageCount) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  for (int i = 0; i < pageCount; ++i) {
    if (i > 0) pdf.newPage();
    p.fillRect(QRectF(40, 40, 515, 60), QColor(40, 90, 170));
    p.drawText(QPointF(60, 160), QStringLiteral("Pagina %1").arg(i + 1));
  }
}

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

class ViewerScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    pdfPath_ = home_.filePath("document.pdf");
    writePdf(pdfPath_, pageCount());

    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {pdfPath_}, windowWidth(), error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return image(0) && image(0)->property("hasImage").toBool(); }, 30000))
        << "the first page was not drawn";
    viewer_ = item("viewer");
    ASSERT_NE(viewer_, nullptr);
    state_ = viewer_->property("viewerState").value<QObject*>();
    canvas_ = state_->property("canvas").value<QObject*>();
    column_ = item("pageColumn");
    ASSERT_NE(column_, nullptr);
    document_ = viewer_->property("document").value<QObject*>();
    ASSERT_NE(document_, nullptr);
    settleFor(350);  // the viewer's fade-in ends; the route stack takes no clicks during it
  }

  void TearDown() override {
    delete window_.data();
    engine_.reset();
  }

  virtual int pageCount() const { return kPages; }
  virtual int windowWidth() const { return 1360; }

  QQuickItem* item(const char* name) const {
    return window_ ? findIn(window_->contentItem(), QString::fromLatin1(name)) : nullptr;
  }
  QQuickItem* image(int page) const { return item(qPrintable(QStringLiteral("pageImage-%1").arg(page))); }
  double contentY() const { return column_->property("contentY").toDouble(); }
  int currentPage() const { return canvas_->property("currentPage").toInt(); }
  double zoom() const { return canvas_->property("zoom").toDouble(); }
  double totalHeight() const { return canvas_->property("totalHeight").toDouble(); }
  void settleFor(int ms) {
    spinUntil([] { return false; }, ms);
  }
  // Waits for a scroll animation to arrive at `expected` (whole pixels).
  bool arrives(const std::function<double()>& value, double expected, double tolerance = 1) {
    return spinUntil([&] { return std::abs(value() - expected) <= tolerance; }, 5000);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window_, k, mods); }
  void wheel(QPointF at, int angle, Qt::KeyboardModifiers mods) {
    QWheelEvent event(at, window_->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_, &event);
  }

  QTemporaryDir home_;
  QString pdfPath_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QQuickItem* viewer_ = nullptr;
  QObject* state_ = nullptr;
  QObject* canvas_ = nullptr;
  QQuickItem* column_ = nullptr;
  QPointer<QObject> document_;
};

TEST_F(ViewerScreen, OpensAtFitWidthCappedWithThumbnailsAndNavigator) {
  EXPECT_NEAR(zoom(), 1.25, 1e-9);  // A4 in a 1360 window would fit at 1.41
  EXPECT_NE(item("thumbnailColumn"), nullptr);
  ASSERT_NE(item("pageField"), nullptr);
  EXPECT_EQ(item("pageField")->property("text").toString(), "1");
  EXPECT_EQ(item("pageCountLabel")->property("text").toString(), "van 12");
  EXPECT_EQ(currentPage(), 0);
}

TEST_F(ViewerScreen, EndAndHomeGoToTheLastAndFirstPage) {
  key(Qt::Key_End);
  EXPECT_EQ(currentPage(), kPages - 1);  // at once, before the scroll ends
  const double margin = 28;
  const double pageHeight = 842 * 1.25 * 4 / 3;
  const double lastTop = margin + (kPages - 1) * (pageHeight + 18);
  const double maxOffset = totalHeight() - column_->height();
  EXPECT_TRUE(arrives([&] { return contentY(); }, std::min(lastTop - margin, maxOffset))) << contentY();
  key(Qt::Key_Home);
  EXPECT_EQ(currentPage(), 0);
  EXPECT_TRUE(arrives([&] { return contentY(); }, 0)) << contentY();
  EXPECT_EQ(item("pageField")->property("text").toString(), "1");
}

TEST_F(ViewerScreen, TheNavigatorGoesToTheTypedPageAndClampsTheNumber) {
  QQuickItem* field = item("pageField");
  field->forceActiveFocus();
  QTest::keyClick(window_, Qt::Key_5);
  key(Qt::Key_Return);
  EXPECT_EQ(currentPage(), 4);
  EXPECT_FALSE(field->hasActiveFocus());
  EXPECT_EQ(field->property("text").toString(), "5");
  const double fifthTop = 4 * (842 * zoom() * 4 / 3 + 18);
  EXPECT_TRUE(arrives([&] { return contentY(); }, fifthTop)) << contentY();
  EXPECT_EQ(currentPage(), 4);

  field->forceActiveFocus();
  QTest::keyClick(window_, Qt::Key_5);
  QTest::keyClick(window_, Qt::Key_0);
  key(Qt::Key_Return);
  EXPECT_EQ(currentPage(), kPages - 1);
  EXPECT_EQ(field->property("text").toString(), "12");
}

// A click into the field selects its number, so what is typed replaces it.
TEST_F(ViewerScreen, ClickingIntoTheNavigatorSelectsTheNumberSoTypingReplacesIt) {
  QQuickItem* field = item("pageField");
  const QPointF at = field->mapToScene(QPointF(field->width() - 4, field->height() / 2));
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  ASSERT_TRUE(field->hasActiveFocus());
  QTest::keyClick(window_, Qt::Key_3);
  EXPECT_EQ(field->property("text").toString(), "3");
  key(Qt::Key_Return);
  EXPECT_EQ(currentPage(), 2);
}

// A letter typed into the field is dropped, and the field still follows the
// current page afterwards.
TEST_F(ViewerScreen, TheNavigatorDropsALetterAndStillFollowsThePage) {
  QQuickItem* field = item("pageField");
  field->forceActiveFocus();
  QTest::keyClick(window_, Qt::Key_4);
  QTest::keyClick(window_, Qt::Key_A);
  EXPECT_EQ(field->property("text").toString(), "4");
  key(Qt::Key_Return);
  EXPECT_EQ(currentPage(), 3);
  EXPECT_FALSE(field->hasActiveFocus());
  key(Qt::Key_End);
  EXPECT_EQ(currentPage(), kPages - 1);
  EXPECT_EQ(field->property("text").toString(), "12");
}

TEST_F(ViewerScreen, ControlWheelZoomsAboutThePointerWithoutScrolling) {
  key(Qt::Key_Down);  // away from the top, so the anchor is not clamped
  ASSERT_TRUE(arrives([&] { return contentY(); }, 80));
  const QPointF at = column_->mapToScene(QPointF(500, 300));
  const double before = zoom();
  const double yBefore = contentY();
  // The point of the page under the pointer, as a fraction of the page.
  const double pageHeight = 842 * before * 4 / 3;
  const double fraction = (yBefore + 300 - 28) / pageHeight;

  QTest::keyPress(window_, Qt::Key_Control);
  wheel(at, 120, Qt::ControlModifier);  // one notch up
  QTest::keyRelease(window_, Qt::Key_Control);
  settleFor(100);
  const double after = zoom();
  EXPECT_NEAR(after, before * std::pow(1.0018, 100), 1e-9);
  const double newPageHeight = 842 * after * 4 / 3;
  EXPECT_NEAR((contentY() + 300 - 28) / newPageHeight, fraction, 1e-3);

  // Without Control the wheel scrolls and leaves the zoom alone.
  const double y = contentY();
  wheel(at, -120, Qt::NoModifier);
  EXPECT_TRUE(spinUntil([&] { return contentY() > y; }, 5000));
  EXPECT_EQ(zoom(), after);
}

// Two fingers spread to twice their distance: the shown pages are only
// scaled while the fingers move; the zoom doubles when they lift.
TEST_F(ViewerScreen, TouchPinchScalesLiveAndZoomsWhenTheFingersLift) {
  static QPointingDevice* touchscreen = QTest::createTouchDevice();
  const double before = zoom();
  const QPoint centre = column_->mapToScene(QPointF(500, 400)).toPoint();
  QTest::touchEvent(window_, touchscreen).press(0, centre - QPoint(50, 0)).press(1, centre + QPoint(50, 0));
  QTest::touchEvent(window_, touchscreen).move(0, centre - QPoint(100, 0)).move(1, centre + QPoint(100, 0));
  settleFor(50);
  EXPECT_TRUE(canvas_->property("pinching").toBool());
  EXPECT_NEAR(canvas_->property("pinchScale").toDouble(), 2.0, 1e-9);
  EXPECT_EQ(zoom(), before);  // only scaled while the fingers are down
  QTest::touchEvent(window_, touchscreen).release(0, centre - QPoint(100, 0)).stationary(1);
  QTest::touchEvent(window_, touchscreen).release(1, centre + QPoint(100, 0));
  settleFor(100);
  EXPECT_FALSE(canvas_->property("pinching").toBool());
  EXPECT_NEAR(zoom(), before * 2, 1e-9);
}

TEST_F(ViewerScreen, PageDownScrollsAndTheCurrentPageFollows) {
  const double step = 0.9 * column_->height();
  for (int i = 1; i <= 6; ++i) {
    key(Qt::Key_PageDown);
    ASSERT_TRUE(arrives([&] { return contentY(); }, i * step, i)) << "page down " << i << ": " << contentY();
  }
  // The current page is the one whose row holds the point a third down.
  const double pageHeight = 842 * zoom() * 4 / 3;
  const int expected = static_cast<int>((contentY() + column_->height() / 3 - 28 + 9) / (pageHeight + 18));
  EXPECT_EQ(currentPage(), expected);
  EXPECT_GT(currentPage(), 2);
  EXPECT_EQ(item("pageField")->property("text").toString(), QString::number(currentPage() + 1));
}

TEST_F(ViewerScreen, ThumbnailsMoveTheDocumentAndFollowIt) {
  QQuickItem* thumb = item("thumbImage-3");
  ASSERT_NE(thumb, nullptr);
  const QPointF at = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  EXPECT_EQ(currentPage(), 3);  // marked at once, before the scroll ends
  EXPECT_TRUE(arrives([&] { return contentY(); }, 3 * (842 * zoom() * 4 / 3 + 18))) << contentY();
  EXPECT_EQ(currentPage(), 3);

  // Going to the last page scrolls the column so that its thumbnail shows.
  QQuickItem* column = item("thumbnailColumn");
  key(Qt::Key_End);
  const double end = column->property("contentHeight").toDouble() - column->height();
  EXPECT_GT(end, 0);
  EXPECT_TRUE(arrives([&] { return column->property("contentY").toDouble(); }, end));
}

// Below 760 pixels: no thumbnail column, one compact bar with the page line.
class NarrowViewerScreen : public ViewerScreen {
 protected:
  int windowWidth() const override { return 700; }
};

TEST_F(NarrowViewerScreen, HasNoThumbnailsAndACompactBar) {
  EXPECT_EQ(item("thumbnailColumn"), nullptr);
  EXPECT_FALSE(item("thumbsToggle")->isVisible());
  EXPECT_FALSE(item("pageField")->isVisible());
  EXPECT_EQ(item("compactPageLine")->property("text").toString(), "Pagina 1 van 12");
}

// A one-page document shows no thumbnail column and no toggle, even wide.
class OnePageViewerScreen : public ViewerScreen {
 protected:
  int pageCount() const override { return 1; }
};

TEST_F(OnePageViewerScreen, HasNoThumbnailsAndBothPageButtonsOff) {
  EXPECT_EQ(item("thumbnailColumn"), nullptr);
  EXPECT_FALSE(item("thumbsToggle")->isVisible());
  EXPECT_FALSE(item("previousPage")->isEnabled());
  EXPECT_FALSE(item("nextPage")->isEnabled());
}

TEST_F(ViewerScreen, EscapeLeavesAndClosesTheDocumentOnce) {
  key(Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return item("viewer") == nullptr; }, 5000));
  EXPECT_NE(item("home"), nullptr);
  EXPECT_TRUE(!document_ || document_->property("closed").toBool());
}

// Every way out of the viewer, with and without unsaved work (answered with
// "Niet opslaan"): the viewer's document is closed exactly once. Closing the
// window leaves the document to the program's end.
enum class Way { backButton, escape, controlW, windowClose };

struct ExitCase {
  Way way;
  bool dirty;
};

std::string caseName(const ExitCase& c) {
  static const char* const names[] = {"BackButton", "Escape", "ControlW", "WindowClose"};
  return std::string(names[static_cast<int>(c.way)]) + (c.dirty ? "Unsaved" : "Clean");
}

std::string exitName(const ::testing::TestParamInfo<ExitCase>& info) { return caseName(info.param); }

void PrintTo(const ExitCase& c, std::ostream* os) { *os << caseName(c); }

class ViewerExit : public ViewerScreen, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ViewerExit, ClosesTheDocumentExactlyOnce) {
  const ExitCase c = GetParam();
  QSignalSpy closes(document_, SIGNAL(closedChanged()));
  if (c.dirty) {
    QObject* session = state_->property("session").value<QObject*>();
    QMetaObject::invokeMethod(session, "setChanged", Q_ARG(bool, true));
  }
  switch (c.way) {
    case Way::backButton: {
      QQuickItem* back = item("closeViewer");
      const QPointF at = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
      QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at.toPoint());
      break;
    }
    case Way::escape:
      key(Qt::Key_Escape);
      break;
    case Way::controlW:
      key(Qt::Key_W, Qt::ControlModifier);
      break;
    case Way::windowClose:
      window_->close();
      break;
  }
  if (c.dirty) {
    ASSERT_TRUE(spinUntil([&] { return item("dontSave") && item("dontSave")->isVisible(); }, 5000))
        << "left without asking";
    EXPECT_EQ(closes.size(), 0);
    QMetaObject::invokeMethod(item("dontSave"), "clicked");
  }
  if (c.way == Way::windowClose) {
    ASSERT_TRUE(spinUntil([&] { return !window_->isVisible(); }, 5000));
  } else {
    ASSERT_TRUE(spinUntil([&] { return item("viewer") == nullptr; }, 5000));
    EXPECT_EQ(closes.size(), 1);
  }
  delete window_.data();
  engine_.reset();
  settle();
  EXPECT_EQ(closes.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewerExit,
                         ::testing::Values(ExitCase{Way::backButton, false}, ExitCase{Way::backButton, true},
                                           ExitCase{Way::escape, false}, ExitCase{Way::escape, true},
                                           ExitCase{Way::controlW, false}, ExitCase{Way::controlW, true},
                                           ExitCase{Way::windowClose, false}, ExitCase{Way::windowClose, true}),
                         exitName);

TEST_F(ViewerScreen, ClosingTheWindowWithUnsavedWorkAsksFirst) {
  QObject* session = state_->property("session").value<QObject*>();
  QMetaObject::invokeMethod(session, "setChanged", Q_ARG(bool, true));
  window_->close();
  settleFor(200);
  ASSERT_TRUE(window_->isVisible()) << "the window closed without asking";
  QQuickItem* dontSave = item("dontSave");
  ASSERT_NE(dontSave, nullptr);
  EXPECT_EQ(document_->property("closed").toBool(), false);
  QMetaObject::invokeMethod(dontSave, "clicked");
  ASSERT_TRUE(spinUntil([&] { return !window_->isVisible(); }, 5000));
}

// The toolbar by the window's width: from 760 the document row and the tool
// row; below, one compact row and the tools at the bottom.
class ViewerScreenAtWidth : public ViewerScreen, public ::testing::WithParamInterface<int> {
 protected:
  int windowWidth() const override { return GetParam(); }
};

TEST_P(ViewerScreenAtWidth, IsCompactBelow760) {
  const bool compact = GetParam() < 760;
  EXPECT_EQ(item("compactPageLine")->isVisible(), compact);
  EXPECT_EQ(item("mobileToolBar")->isVisible(), compact);
  EXPECT_EQ(item("documentRow")->isVisible(), !compact);
  EXPECT_EQ(item("hintArea")->isVisible(), !compact);
  EXPECT_EQ(item("tool-read-compact")->isVisible(), compact);
  EXPECT_EQ(item("tool-read")->isVisible(), !compact);
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewerScreenAtWidth, ::testing::Values(759, 760));

// A one-page document: no thumbnail toggle, and reordering is not offered.
TEST_F(OnePageViewerScreen, OffersNoReordering) {
  EXPECT_FALSE(item("thumbsToggle")->isVisible());
  ASSERT_TRUE(item("reorderButton")->isVisible());
  EXPECT_FALSE(item("reorderButton")->property("offered").toBool());
}

// The merge and properties dialogs are offered; sending for signing is not
// without an account: its key does nothing.
TEST_F(ViewerScreen, MergeAndPropertiesAreOfferedAndAnAbsentCommandsKeyIsInert) {
  for (const char* name : {"mergeButton", "propertiesButton"}) {
    ASSERT_NE(item(name), nullptr) << name;
    EXPECT_TRUE(item(name)->isVisible()) << name;
    EXPECT_TRUE(item(name)->property("offered").toBool()) << name;
  }
  QSignalSpy left(viewer_, SIGNAL(done(int)));
  key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  settleFor(300);
  EXPECT_NE(item("viewer"), nullptr);
  EXPECT_EQ(left.count(), 0);
}

}  // namespace
}  // namespace folvane::test
