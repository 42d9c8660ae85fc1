// The viewer screen in the running application: the program's QML module
// and core are loaded as the program loads them, with a generated PDF as the
// argument, and the tests act as the user does (keys, wheel, the navigator's
// field, closing the window) and look where the pages went.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "support/qt_app.h"

namespace folvane::test {
namespace {

constexpr int kPages = 12;

// Twelve A4 pages, each with its number and a bar across the top.
void writePdf(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  for (int i = 0; i < kPages; ++i) {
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
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
    qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
    pdfPath_ = home_.filePath("twaalf.pdf");
    writePdf(pdfPath_);

    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(engine_.get());
    component.setData(
        "import QtQuick\nimport Folvane\n"
        "Window { id: win; width: 1360; height: 880; visible: true\n"
        "  required property list<string> arguments\n"
        "  Main { arguments: win.arguments } }\n",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    window_ = qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("arguments"), QStringList{pdfPath_}}}));
    ASSERT_NE(window_, nullptr);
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
  }

  void TearDown() override {
    delete window_.data();
    engine_.reset();
  }

  QQuickItem* item(const char* name) const {
    return window_ ? findIn(window_->contentItem(), QString::fromLatin1(name)) : nullptr;
  }
  QQuickItem* image(int page) const { return item(qPrintable(QStringLiteral("pageImage-%1").arg(page))); }
  double contentY() const { return column_->property("contentY").toDouble(); }
  int currentPage() const { return canvas_->property("currentPage").toInt(); }
  double zoom() const { return canvas_->property("zoom").toDouble(); }
  double totalHeight() const { return canvas_->property("totalHeight").toDouble(); }
  // Lets animations (260 ms at most) and layout run out.
  void settleFor(int ms) {
    spinUntil([] { return false; }, ms);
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
  settleFor(400);
  const double margin = 28;
  const double pageHeight = 842 * 1.25 * 4 / 3;
  const double lastTop = margin + (kPages - 1) * (pageHeight + 18);
  const double maxOffset = totalHeight() - column_->height();
  EXPECT_NEAR(contentY(), std::min(lastTop - margin, maxOffset), 0.5);
  key(Qt::Key_Home);
  EXPECT_EQ(currentPage(), 0);
  settleFor(400);
  EXPECT_NEAR(contentY(), 0, 0.5);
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
  settleFor(400);
  EXPECT_EQ(currentPage(), 4);

  field->forceActiveFocus();
  QTest::keyClick(window_, Qt::Key_5);
  QTest::keyClick(window_, Qt::Key_0);
  key(Qt::Key_Return);
  EXPECT_EQ(currentPage(), kPages - 1);
  EXPECT_EQ(field->property("text").toString(), "12");
}

TEST_F(ViewerScreen, ControlWheelZoomsAboutThePointerWithoutScrolling) {
  key(Qt::Key_Down);  // away from the top, so the anchor is not clamped
  key(Qt::Key_Down);
  settleFor(300);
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
  settleFor(400);
  EXPECT_EQ(zoom(), after);
  EXPECT_GT(contentY(), y);
}

TEST_F(ViewerScreen, PageDownScrollsAndTheCurrentPageFollows) {
  const double step = 0.9 * column_->height();
  for (int i = 1; i <= 6; ++i) {
    key(Qt::Key_PageDown);
    settleFor(250);
    EXPECT_NEAR(contentY(), i * step, i) << "page down " << i;  // whole pixels each step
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
  settleFor(400);
  EXPECT_EQ(currentPage(), 3);
  EXPECT_NEAR(contentY(), 28 + 3 * (842 * zoom() * 4 / 3 + 18) - 28, 1);

  // Going to the last page scrolls the column so that its thumbnail shows.
  QQuickItem* column = item("thumbnailColumn");
  key(Qt::Key_End);
  settleFor(500);
  const double offset = column->property("contentY").toDouble();
  EXPECT_GT(offset, 0);
  EXPECT_NEAR(offset, column->property("contentHeight").toDouble() - column->height(), 1);
}

TEST_F(ViewerScreen, EscapeLeavesAndClosesTheDocumentOnce) {
  key(Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return item("viewer") == nullptr; }, 5000));
  EXPECT_NE(item("home"), nullptr);
  EXPECT_TRUE(!document_ || document_->property("closed").toBool());
}

TEST_F(ViewerScreen, ClosingTheWindowWithUnsavedWorkAsksFirst) {
  QObject* session = state_->property("session").value<QObject*>();
  QMetaObject::invokeMethod(session, "setDirty", Q_ARG(bool, true));
  window_->close();
  settleFor(200);
  ASSERT_TRUE(window_->isVisible()) << "the window closed without asking";
  QQuickItem* dontSave = item("dontSave");
  ASSERT_NE(dontSave, nullptr);
  EXPECT_EQ(document_->property("closed").toBool(), false);
  QMetaObject::invokeMethod(dontSave, "clicked");
  ASSERT_TRUE(spinUntil([&] { return !window_->isVisible(); }, 5000));
}

}  // namespace
}  // namespace folvane::test
