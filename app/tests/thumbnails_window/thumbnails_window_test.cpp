// The thumbnail column in the program window on a real X server follows the
// view: after a zoom to 400 % and back with Ctrl+0 at page 11 of a long
// document it shows and marks the current page, and after a new page order
// its thumbnails are drawn without a scroll.
#include <QPointer>

#include <gtest/gtest.h>

#include "support/each_case_alone.h"
#include "support/program_viewer.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

constexpr int kPages = 60;

class ThumbnailsWindow : public ProgramViewerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    const QString path = home_.filePath(QStringLiteral("handleiding.pdf"));
    QStringList lines;
    for (int i = 1; i <= kPages; ++i) lines << QStringLiteral("Pagina %1").arg(i);
    writeTextPdf(path, lines);
    open(path, 1360);
    if (HasFatalFailure()) return;
    canvas_ = state_->property("canvas").value<QObject*>();
    ASSERT_NE(canvas_, nullptr);
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("thumbnailColumn")) != nullptr; }, 5000));
  }

  int currentPage() const { return canvas_->property("currentPage").toInt(); }

  // The thumbnail of `page` lies wholly inside the column's view.
  bool thumbInView(int page) const {
    QQuickItem* column = item(QStringLiteral("thumbnailColumn"));
    QQuickItem* thumb = item(QStringLiteral("thumbImage-%1").arg(page));
    return column && thumb && thumb->isVisible() && sceneRect(column).contains(sceneRect(thumb));
  }
  // Every thumbnail in the column's view has its picture.
  QList<int> blankThumbsInView() const {
    QList<int> blank;
    for (int page = 0; page < kPages; ++page) {
      QQuickItem* thumb = item(QStringLiteral("thumbImage-%1").arg(page));
      QQuickItem* column = item(QStringLiteral("thumbnailColumn"));
      if (thumb && column && sceneRect(column).intersects(sceneRect(thumb)) && !thumb->property("hasImage").toBool())
        blank << page;
    }
    return blank;
  }

  QObject* canvas_ = nullptr;
};

TEST_F(ThumbnailsWindow, AfterZoomingTo400AndBackTheColumnShowsTheCurrentPage) {
  QMetaObject::invokeMethod(canvas_, "goToPage", Q_ARG(int, 10), Q_ARG(bool, false));
  ASSERT_TRUE(spinUntil([&] { return currentPage() == 10 && thumbInView(10); }, 5000))
      << "page " << currentPage() + 1;
  QTest::qWait(400);

  QMetaObject::invokeMethod(canvas_, "setZoom", Q_ARG(double, 4.0));
  QTest::qWait(120);
  QTest::keyClick(window_, Qt::Key_0, Qt::ControlModifier);
  QTest::qWait(1200);  // every glide ends

  const int page = currentPage();
  EXPECT_GE(page, 9);
  EXPECT_LE(page, 11);
  EXPECT_TRUE(thumbInView(page)) << "the current page " << page + 1 << " is out of the column's view";
}

TEST_F(ThumbnailsWindow, AfterANewPageOrderTheThumbnailsAreDrawnWithoutAScroll) {
  // Further down the document, the column following.
  QMetaObject::invokeMethod(canvas_, "goToPage", Q_ARG(int, 30), Q_ARG(bool, false));
  ASSERT_TRUE(spinUntil([&] { return currentPage() == 30 && thumbInView(30); }, 5000)) << "page " << currentPage() + 1;
  ASSERT_TRUE(spinUntil([&] { return blankThumbsInView().isEmpty(); }, 10000));
  QTest::keyClick(window_, Qt::Key_R, Qt::ControlModifier);
  // The dialog is gone once it closes, so it is held by a guarded pointer.
  QPointer<QObject> dialog;
  ASSERT_TRUE(spinUntil(
      [&] { return (dialog = findObject(window_, QStringLiteral("reorderPagesDialog"))) && dialog->property("opened").toBool(); },
      10000))
      << "no page order dialog";
  QObject* order = dialog->property("orderState").value<QObject*>();
  ASSERT_NE(order, nullptr);
  QMetaObject::invokeMethod(order, "moveTo", Q_ARG(int, 0), Q_ARG(int, 2));
  QMetaObject::invokeMethod(order, "apply");
  ASSERT_TRUE(spinUntil([&] { return !dialog || !dialog->property("visible").toBool(); }, 10000));

  // The column shows the current page's row, and every row in view has its
  // picture.
  QList<int> blank;
  const auto drawn = [&] {
    QQuickItem* current = item(QStringLiteral("thumbImage-%1").arg(currentPage()));
    blank = blankThumbsInView();
    return thumbInView(currentPage()) && current->property("hasImage").toBool() && blank.isEmpty();
  };
  EXPECT_TRUE(spinUntil(drawn, 8000)) << "page " << currentPage() + 1 << " not drawn in view; "
      << "still blank: " << QStringList([&] {
           QStringList out;
           for (int p : blank) out << QString::number(p + 1);
           return out;
         }()).join(", ").toStdString();
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
