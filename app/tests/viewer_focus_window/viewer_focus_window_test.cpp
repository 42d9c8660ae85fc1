// The viewer's keyboard in the program window on a real X server: an entry
// in the page field ends with a click on the page or a thumbnail, which
// hands the keys back to the viewer and shows the current page again; and
// the list of hits follows the current hit of a search started deep in a
// long document.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>

#include "support/each_case_alone.h"
#include "support/program_viewer.h"

namespace folvane::test {
namespace {

// `pages` A4 pages, each with `hitsPerPage` lines that hold the word
// "geheugen" once, as a manual's pages hold a much used word.
void writeManual(const QString& path, int pages, int hitsPerPage) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  for (int page = 0; page < pages; ++page) {
    if (page > 0) pdf.newPage();
    for (int line = 0; line < hitsPerPage; ++line) {
      p.drawText(QPointF(60, 120 + 40 * line),
                 QStringLiteral("Pagina %1, regel %2: het geheugen van het programma").arg(page + 1).arg(line + 1));
    }
  }
}

class ViewerFocusWindow : public ProgramViewerTest {
 protected:
  void openManual(int pages, int hitsPerPage) {
    ASSERT_TRUE(home_.isValid());
    const QString path = home_.filePath(QStringLiteral("handleiding.pdf"));
    writeManual(path, pages, hitsPerPage);
    open(path, 1360);
    if (HasFatalFailure()) return;
    canvas_ = state_->property("canvas").value<QObject*>();
    ASSERT_NE(canvas_, nullptr);
    field_ = shown(QStringLiteral("pageField"));
    ASSERT_NE(field_, nullptr);
  }

  int currentPage() const { return canvas_->property("currentPage").toInt(); }
  QString fieldText() const { return field_->property("text").toString(); }
  bool fieldHasKeys() const { return field_->hasActiveFocus(); }
  void clickOn(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPoint at = sceneRect(target).center().toPoint();
    QTest::mouseMove(window_, at);
    QTest::mousePress(window_, Qt::LeftButton, {}, at);
    QTest::qWait(50);
    QTest::mouseRelease(window_, Qt::LeftButton, {}, at);
    settle();
  }
  void typeInField(const QString& digits) {
    clickOn(field_);
    ASSERT_TRUE(spinUntil([&] { return fieldHasKeys(); }, 3000)) << "the field did not take the keys";
    for (const QChar c : digits) QTest::keyClick(window_, c.toLatin1());
    settle();
    ASSERT_EQ(fieldText(), digits);
  }

  QObject* canvas_ = nullptr;
  QQuickItem* field_ = nullptr;
};

// "3" typed over the page number, then a click elsewhere instead of Enter:
// the document stays, the field shows the current page and the viewer's keys
// (End, Home) work again. After a click on a thumbnail the field shows the
// page the viewer is on, not the "3".
TEST_F(ViewerFocusWindow, AClickOnThePageOrAThumbnailEndsTheEntry) {
  openManual(60, 1);
  if (HasFatalFailure()) return;
  QMetaObject::invokeMethod(canvas_, "goToPage", Q_ARG(int, 39), Q_ARG(bool, false));
  ASSERT_TRUE(spinUntil([&] { return currentPage() == 39 && fieldText() == QStringLiteral("40"); }, 5000));
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("pageImage-39")) != nullptr; }, 5000));

  // A thumbnail wholly in the column's view, of another page than the current.
  int thumbPage = -1;
  ASSERT_TRUE(spinUntil(
      [&] {
        QQuickItem* column = shown(QStringLiteral("thumbnailColumn"));
        for (int page = 35; column && page < 45; ++page) {
          QQuickItem* thumb = shown(QStringLiteral("thumbImage-%1").arg(page));
          if (page != 39 && thumb && sceneRect(column).contains(sceneRect(thumb))) {
            thumbPage = page;
            return true;
          }
        }
        return false;
      },
      5000))
      << "no thumbnail in view";
  const struct {
    QString click;  // where the entry is left
    bool stays;     // the document stays where it is
  } cases[] = {{QStringLiteral("pageImage-39"), true}, {QStringLiteral("thumbImage-%1").arg(thumbPage), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.click.toStdString());
    typeInField(QStringLiteral("3"));
    if (HasFatalFailure()) return;
    QQuickItem* target = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (target = shown(c.click)) != nullptr; }, 5000));
    clickOn(target);
    EXPECT_TRUE(spinUntil([&] { return !fieldHasKeys(); }, 3000)) << "the field kept the keys";
    // The entry is dropped: no jump to page 3, and the field shows the page
    // the viewer is on (the thumbnail's, once the viewer went there).
    EXPECT_TRUE(spinUntil([&] { return fieldText() == QString::number(currentPage() + 1); }, 3000))
        << fieldText().toStdString() << " on page " << currentPage() + 1;
    if (c.stays) EXPECT_EQ(currentPage(), 39);
    EXPECT_NE(currentPage(), 2);
  }

  // The keys are the viewer's again.
  QTest::keyClick(window_, Qt::Key_End);
  EXPECT_TRUE(spinUntil([&] { return currentPage() == 59; }, 5000)) << "End: page " << currentPage() + 1;
  EXPECT_TRUE(spinUntil([&] { return fieldText() == QStringLiteral("60"); }, 3000)) << fieldText().toStdString();
  QTest::keyClick(window_, Qt::Key_Home);
  EXPECT_TRUE(spinUntil([&] { return currentPage() == 0; }, 5000)) << "Home: page " << currentPage() + 1;
}

// Page 45 of a long document typed in the page field, then a search: the
// first hit from that page on is current, and the list shows its row.
TEST_F(ViewerFocusWindow, TheHitListShowsTheCurrentHitsRow) {
  constexpr int kHitsPerPage = 2;
  constexpr int kPages = 400;
  openManual(kPages, kHitsPerPage);
  if (HasFatalFailure()) return;
  typeInField(QStringLiteral("45"));
  if (HasFatalFailure()) return;
  QTest::keyClick(window_, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return currentPage() == 44; }, 5000)) << "page " << currentPage() + 1;
  QTest::qWait(400);  // the glide

  QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("search-field")) != nullptr; }, 5000));
  QObject* search = state_->property("search").value<QObject*>();
  ASSERT_NE(search, nullptr);
  for (const QChar c : QStringLiteral("geheugen")) QTest::keyClick(window_, c.toLatin1());
  ASSERT_TRUE(spinUntil([&] { return !search->property("searching").toBool() && search->property("count").toInt() == kPages * kHitsPerPage; },
                        60000))
      << search->property("count").toInt() << " hits";
  const int current = search->property("current").toInt();
  ASSERT_EQ(current, 44 * kHitsPerPage);
  QQuickItem* list = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (list = shown(QStringLiteral("search-results"))) != nullptr; }, 5000));
  const auto rowInView = [&] {
    const double top = current * 52.0;
    const double y = list->property("contentY").toDouble();
    return top >= y && top + 52 <= y + list->height();
  };
  EXPECT_TRUE(spinUntil(rowInView, 5000)) << "row " << current << " at " << current * 52 << ", the list shows "
                                          << list->property("contentY").toDouble() << " to "
                                          << list->property("contentY").toDouble() + list->height();
  EXPECT_EQ(search->property("status").toString(), QStringLiteral("%1 van %2").arg(current + 1).arg(kPages * kHitsPerPage));
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
