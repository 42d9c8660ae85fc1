// The side-by-side pages in the real QML module over documents the real core
// read: the counts, jumping between changes, the filter, missing pages, the
// page width in a narrow window, zoom, and what a changed word looks like on
// screen.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "compare/ghostscript_pages.h"
#include <QPointer>
#include <QSignalSpy>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/real_core.h"

namespace folvane::test {
namespace {


// Searches depth first through the visual tree (childItems), the item itself included, so it also
// reaches items that have a visual parent but are not QObject children of it. The first match
// wins. A null root gives null, which lets callers pass a root that does not exist yet.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findIn(child, name)) return found;
  return nullptr;
}

// Every word is unique within its document: wordPages(3, "a")[1][3] is "ap1w3". Replacing one
// entry therefore changes exactly one word on one page, and two calls with the same arguments give
// equal documents.
std::vector<QStringList> wordPages(int count, const QString& prefix) {
  std::vector<QStringList> pages;
  for (int p = 0; p < count; ++p) {
    QStringList words;
    for (int w = 0; w < 24; ++w) words << QStringLiteral("%1p%2w%3").arg(prefix).arg(p).arg(w);
    pages.push_back(words);
  }
  return pages;
}

// The program's window with the older document open in its viewer, and the
// comparison dialog opened over it for the viewer's editing session, with the
// newer document answered to its file picker. The module holds its own copy
// of the application's library, so the test reaches its objects through
// their properties and methods only.
class ComparisonPagesScreen : public ::testing::Test {
 protected:
  // The order matters: the dialog closes while its window still lives, the window then takes the
  // dialog down with it as its QObject child, and the engine goes last because the QML objects
  // depend on it. After a compare() that stopped early the pointers may still be null; the dialog
  // is checked, and deleting a null window does nothing.
  void TearDown() override {
    if (dialog_) QMetaObject::invokeMethod(dialog_, "close");
    QTest::qWait(50);
    delete window_.data();
    engine_.reset();
    settle();
  }

  void compare(const std::vector<QStringList>& oldPages, const std::vector<QStringList>& newPages, int width = 900,
               int height = 700) {
    ASSERT_TRUE(home_.isValid());
    const QString oldPath = home_.filePath("oud.pdf"), newPath = home_.filePath("nieuw.pdf");
    ASSERT_TRUE(writeGhostscriptPdf(oldPath, oldPages));
    ASSERT_TRUE(writeGhostscriptPdf(newPath, newPages));
    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {oldPath}, width, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    window_->setHeight(height);
    QObject* session = nullptr;
    // Each link of the chain from viewer to viewerState to session can still be null while the
    // document loads, so the whole chain is walked again on every try. session is captured by
    // reference and keeps the value of the try that succeeded.
    ASSERT_TRUE(spinUntil([&] {
      QQuickItem* viewer = findIn(window_->contentItem(), "viewer");
      QObject* viewerState = viewer ? viewer->property("viewerState").value<QObject*>() : nullptr;
      session = viewerState ? viewerState->property("session").value<QObject*>() : nullptr;
      return session != nullptr;
    }, 30000)) << "the viewer did not open";

    QQmlComponent component(engine_.get());
    // dialog_ is a plain pointer and would not notice the dialog deleting itself, hence
    // destroyOnClose is off and TearDown decides when it goes.
    component.setData("import Folvane\nCompareDialog { destroyOnClose: false }\n", QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    dialog_ = component.createWithInitialProperties(
        {{"session", QVariant::fromValue(session)}, {"parent", QVariant::fromValue<QObject*>(window_->contentItem())}});
    ASSERT_NE(dialog_, nullptr) << component.errorString().toStdString();
    // The "parent" property above only places the dialog on screen. The object returned by the
    // component belongs to the caller, and this call hands that ownership to the window.
    dialog_->setParent(window_);
    state_ = dialog_->property("compareState").value<QObject*>();
    QObject* picker = state_->property("picker").value<QObject*>();
    // The spy has to exist before "open" is invoked, or a request sent during opening would be
    // missed. The string form of the signal is used because the picker is known here only as a
    // QObject.
    QSignalSpy asked(picker, SIGNAL(filesRequested(int,QString,QString,bool)));
    QMetaObject::invokeMethod(dialog_, "open");
    ASSERT_TRUE(spinUntil([&] { return asked.count() > 0; }, 10000)) << "the file dialog was not asked for";
    EXPECT_EQ(asked[0][1].toString(), "Nieuwe PDF kiezen om te vergelijken");
    // The first argument of the request is its id; handing it back ties this answer to that
    // request.
    QMetaObject::invokeMethod(picker, "answerFiles", Q_ARG(int, asked[0][0].toInt()),
                              Q_ARG(QList<QUrl>, QList<QUrl>{QUrl::fromLocalFile(newPath)}));
    // Answered here; the chooser that asked closes unanswered, and its dimmed
    // backdrop leaves the screen with it.
    QObject* chooser = dialog_->findChild<QObject*>(QStringLiteral("compareFileDialog"));
    ASSERT_NE(chooser, nullptr);
    QMetaObject::invokeMethod(chooser, "close");
    ASSERT_TRUE(spinUntil([&] { return !chooser->property("shown").toBool(); })) << "the chooser stays";
    ASSERT_TRUE(spinUntil([&] { return !state_->property("busy").toBool(); }, kEngineTimeoutMs));
    comparison_ = state_->property("result").value<QObject*>();
    // A run that ended without a result is reported with the error text kept by the compare state.
    ASSERT_NE(comparison_, nullptr) << state_->property("error").toString().toStdString();
    ASSERT_TRUE(spinUntil([&] { return item("pages") != nullptr && item("rijen") != nullptr; }, 10000));
    pages_ = item("pages");
    model_ = pages_->property("pagesModel").value<QObject*>();
    list_ = item("rijen");
    ASSERT_NE(model_, nullptr);
    QTest::qWait(100);
  }

  // Looks the item up afresh on each call. Rows of the list come and go while scrolling, so a test
  // should not hold on to a row's items across a jump or zoom. Null means the item is not built at
  // this moment.
  QQuickItem* item(const QString& name) const {
    return findIn(dialog_ ? dialog_->property("contentItem").value<QQuickItem*>() : nullptr, name);
  }
  QString text(const QString& name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
  // Emits the button's signal directly, without a mouse event. That would get through to a
  // disabled button as well, so the enabled check must come first.
  void click(const QString& name) {
    QQuickItem* button = item(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    QMetaObject::invokeMethod(button, "clicked");
    QTest::qWait(400);  // the jump's 260 ms
  }
  // A Flickable's content need not start at 0, so the distance scrolled is measured from its
  // origin: contentY 60 with originY -40 is 100 down. This makes the value comparable with a row's
  // "offset".
  double scrollY() const { return list_->property("contentY").toDouble() - list_->property("originY").toDouble(); }
  QVariantList rows() const { return model_->property("rows").toList(); }
  double pageWidth() const { return model_->property("pageWidth").toDouble(); }
  // The rectangles are fractions of the page, from 0 to 1, so they hold at any zoom; callers
  // multiply them by the size of the item drawn.
  QList<QRectF> marks(bool oldSide, int page) const {
    QList<QRectF> out;
    QMetaObject::invokeMethod(comparison_, "marks", Q_RETURN_ARG(QList<QRectF>, out), Q_ARG(bool, oldSide),
                              Q_ARG(int, page));
    return out;
  }

  // Declared first and so destroyed last: the PDFs stay on disk until the engine and window are
  // gone.
  QTemporaryDir home_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QObject* dialog_ = nullptr;
  QObject* state_ = nullptr;
  QObject* comparison_ = nullptr;
  QObject* model_ = nullptr;
  QQuickItem* pages_ = nullptr;
  QQuickItem* list_ = nullptr;
};

TEST_F(ComparisonPagesScreen, OneChangedPageCountsInTheSingularAndJumpsToPositionOneOfOne) {
  auto oldPages = wordPages(3, "a"), newPages = oldPages;
  // One replaced word counts once on each side, as removed from the old page and as added to the
  // new one.
  newPages[1][3] = "vervangen";
  compare(oldPages, newPages, 900);
  EXPECT_EQ(text("verwijderdTelling"), "Verwijderd (1)");
  EXPECT_EQ(text("nieuwTelling"), "Nieuw (1)");
  EXPECT_EQ(text("positie"), "1 gewijzigde pagina");
  click("volgendeWijziging");
  EXPECT_EQ(text("positie"), "Gewijzigde pagina 1 van 1");
}

TEST_F(ComparisonPagesScreen, NoChangesDisablesNavigationAndTheFilter) {
  const auto pages = wordPages(2, "a");
  compare(pages, pages, 900);
  EXPECT_EQ(text("positie"), "0 gewijzigde pagina’s");
  EXPECT_FALSE(item("vorigeWijziging")->isEnabled());
  EXPECT_FALSE(item("volgendeWijziging")->isEnabled());
  EXPECT_FALSE(item("alleenGewijzigd")->isEnabled());
}

TEST_F(ComparisonPagesScreen, NavigationWrapsBothWaysAndTheFilterResetsThePosition) {
  auto oldPages = wordPages(8, "a"), newPages = oldPages;
  newPages[2][0] = "nieuw1";
  newPages[6][5] = "nieuw2";
  compare(oldPages, newPages, 700, 500);
  EXPECT_EQ(text("positie"), "2 gewijzigde pagina’s");
  click("volgendeWijziging");
  EXPECT_EQ(text("positie"), "Gewijzigde pagina 1 van 2");
  const QVariantList shown = rows();
  // Both documents have eight pages that pair up one to one, so row 2 is page 2, the first changed
  // page.
  EXPECT_NEAR(scrollY(), shown[2].toMap()["offset"].toDouble(), 1);
  click("volgendeWijziging");
  EXPECT_EQ(text("positie"), "Gewijzigde pagina 2 van 2");
  click("volgendeWijziging");
  EXPECT_EQ(text("positie"), "Gewijzigde pagina 1 van 2") << "past the last change: back to the first";
  click("vorigeWijziging");
  EXPECT_EQ(text("positie"), "Gewijzigde pagina 2 van 2") << "before the first change: on to the last";

  QQuickItem* filter = item("alleenGewijzigd");
  // toggle() changes the checked state but does not emit toggled, which Qt Quick Controls keeps
  // for user interaction. Both calls are needed, in this order, to act like a click.
  QMetaObject::invokeMethod(filter, "toggle");
  QMetaObject::invokeMethod(filter, "toggled");
  QTest::qWait(100);
  EXPECT_TRUE(model_->property("onlyChanged").toBool());
  EXPECT_EQ(rows().size(), 2);
  EXPECT_EQ(text("positie"), "2 gewijzigde pagina’s");
  EXPECT_NEAR(scrollY(), 0, 0.5);
}

TEST_F(ComparisonPagesScreen, APageOnlyInTheNewDocumentFacesABoxOfItsHeight) {
  auto oldPages = wordPages(2, "a"), newPages = oldPages;
  newPages.push_back({"extra", "pagina"});
  compare(oldPages, newPages, 900);
  const QVariantList shown = rows();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[2].toMap()["oldPage"].toInt(), -1);
  // The row lies below the others and its items exist only once it is near the view, so it is
  // scrolled there first. Adding originY is the reverse of scrollY().
  list_->setProperty("contentY", shown[2].toMap()["offset"].toDouble() + list_->property("originY").toDouble());
  QTest::qWait(100);
  QQuickItem* box = item("ontbrekend-oud");
  ASSERT_NE(box, nullptr);
  // 595 x 842 points is A4: a page 260 wide gets a box about 368 high.
  EXPECT_NEAR(box->height(), pageWidth() * 842.0 / 595.0, 1);
  bool saysSo = false;
  // A child without a "text" property yields an empty string and simply does not match.
  for (QQuickItem* child : box->childItems()) saysSo |= child->property("text").toString() == "Pagina toegevoegd in nieuwe PDF";
  EXPECT_TRUE(saysSo);
  EXPECT_EQ(text("positie"), "1 gewijzigde pagina");
}

TEST_F(ComparisonPagesScreen, NarrowWindowKeepsPages260WideAndZoomStepsStopAtTheirEnds) {
  const auto pages = wordPages(2, "a");
  compare(pages, pages, 575);
  EXPECT_DOUBLE_EQ(pageWidth(), 260);
  QQuickItem* horizontal = item("horizontaal");
  EXPECT_GT(horizontal->property("contentWidth").toDouble(), horizontal->width()) << "scrolls sideways";

  QStringList seen;
  // Runs until the button disables itself, so the list below checks both the 25% step and the
  // upper end.
  while (item("inzoomen")->isEnabled()) {
    click("inzoomen");
    seen << text("zoomTekst");
  }
  EXPECT_EQ(seen, (QStringList{"125%", "150%", "175%", "200%", "225%", "250%", "275%", "300%"}));
  // Three times the minimum: 260 * 3.
  EXPECT_DOUBLE_EQ(pageWidth(), 780);
  click("zoomTekst");
  EXPECT_EQ(text("zoomTekst"), "100%");
  click("uitzoomen");
  click("uitzoomen");
  EXPECT_EQ(text("zoomTekst"), "50%");
  EXPECT_FALSE(item("uitzoomen")->isEnabled());
}

TEST_F(ComparisonPagesScreen, AChangedWordIsRedAndStruckLeftAndGreenRight) {
  auto oldPages = wordPages(1, "a"), newPages = oldPages;
  oldPages[0][2] = "OUDWOORDMMM";
  newPages[0][2] = "NIEUWWOORDMMM";
  compare(oldPages, newPages, 900);
  // Both sides must have their image before the grab, since the screenshot holds only what has
  // been drawn by then.
  ASSERT_TRUE(spinUntil([&] {
    return item("oud-0") && item("oud-0")->property("hasImage").toBool() && item("nieuw-0") &&
           item("nieuw-0")->property("hasImage").toBool();
  }, 30000));
  QTest::qWait(300);  // the fade-in
  const QImage shot = window_->grabWindow();
  ASSERT_FALSE(shot.isNull());
  // The grabbed image is in device pixels while item coordinates are logical: at a ratio of 2, x =
  // 100 is pixel 200.
  const double dpr = window_->devicePixelRatio();

  for (const bool oldSide : {true, false}) {
    SCOPED_TRACE(oldSide ? "old" : "new");
    QQuickItem* painter = item(oldSide ? "markeringen-oud-0" : "markeringen-nieuw-0");
    ASSERT_NE(painter, nullptr);
    const QList<QRectF> pageMarks = marks(oldSide, 0);
    ASSERT_EQ(pageMarks.size(), 1);
    // Fractions become painter coordinates, then window coordinates: a left edge of 0.1 on a
    // painter 400 wide is 40 from the painter's left, wherever the page stands in the window.
    const QRectF r(painter->mapToScene(QPointF(pageMarks[0].left() * painter->width(), pageMarks[0].top() * painter->height())),
                   painter->mapToScene(QPointF(pageMarks[0].right() * painter->width(), pageMarks[0].bottom() * painter->height())));
    // Count strongly coloured pixels of each kind in the word's box.
    int red = 0, green = 0, dark = 0;
    for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y)
      for (int x = int(r.left() * dpr); x < int(r.right() * dpr); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // The limits leave out white, black and the pale blends at glyph edges: white fails both
        // colour tests on its other channels, and black is too low in red and green.
        if (c.red() > 130 && c.green() < 90 && c.blue() < 90) ++red;
        if (c.green() > 80 && c.red() < 60 && c.blue() < 110) ++green;
        if (c.red() < 50 && c.green() < 50 && c.blue() < 50) ++dark;
      }
    EXPECT_EQ(dark, 0) << "no text left black under the mark";
    if (oldSide) {
      EXPECT_GT(red, 20);
      EXPECT_EQ(green, 0);
      // The strike line crosses the box's middle from edge to edge.
      const int middle = int((r.top() + r.bottom()) / 2 * dpr);
      int struck = 0;
      // One pixel is left off at each end, where the edge may be blended. With a box 52 wide at
      // ratio 1, 50 pixels are tested and more than 45 must be red.
      for (int x = int(r.left() * dpr) + 1; x < int(r.right() * dpr) - 1; ++x) {
        const QColor c = shot.pixelColor(x, middle);
        struck += c.red() > 130 && c.green() < 90;
      }
      EXPECT_GT(struck, int((r.width() - 2) * dpr * 0.9));
    } else {
      EXPECT_GT(green, 20);
      EXPECT_EQ(red, 0);
    }
  }
}

TEST_F(ComparisonPagesScreen, AtZoomThreeOnlyRowsInViewExist) {
  auto oldPages = wordPages(12, "a"), newPages = oldPages;
  // Only the last page differs, so the first jump lands at the far end of the list before zooming
  // starts.
  newPages[11][0] = "laatste";
  compare(oldPages, newPages, 900, 600);
  click("volgendeWijziging");
  while (item("inzoomen")->isEnabled()) click("inzoomen");
  int rows = 0;
  // arg() fills both %1 markers with the same number, so row 11 is looked up as "rij-11-11"; the
  // bool adds 0 or 1.
  for (int r = 0; r < 12; ++r) rows += item(QStringLiteral("rij-%1-%1").arg(r)) != nullptr;
  EXPECT_LE(rows, 3) << "rows out of view are not built";
  EXPECT_GE(rows, 1);
}

}  // namespace
}  // namespace folvane::test
