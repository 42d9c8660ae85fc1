/*
 * Checks how the viewer state drives a document through its link and how it leaves that document.
 * The fixture fills a link with recording callbacks, hands it over and listens to the leave guard,
 * so a test acts on the state and then reads what was recorded. Callbacks and signals arrive
 * within the call that causes them, which is why the expectations follow directly, without an
 * event loop.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QSignalSpy>

#include "core/viewer/viewer_state.h"

namespace folvane::app {
namespace {

using Way = ViewerLeaveGuard::LeaveWay;

// A viewer on a document of `pages` A4 pages whose link records what the
// viewer asks of the document.
struct Viewer {
  // The callbacks and the signal handler capture this, so a Viewer has to stay at the address
  // where it was built.
  explicit Viewer(int pages, bool unsaved = false) : state(std::make_unique<ViewerState>()) {
    ViewerDocumentLink link;
    link.pages = PageSizes(pages, bridge::PdfPageSize{595, 842});
    link.name = QStringLiteral("offerte.pdf");
    link.showPages = [this](const QList<int>& p) { shownPages = p; };
    link.showThumbs = [this](const QList<int>& p) { shownThumbs = p; };
    link.close = [this] { ++closes; };
    state->setDocument(std::move(link), unsaved);
    QObject::connect(state->leaveGuard(), &ViewerLeaveGuard::leaveRequested, [this](Way w) { left << w; });
  }
  std::unique_ptr<ViewerState> state;
  QList<int> shownPages;
  QList<int> shownThumbs;
  QList<Way> left;
  int closes = 0;
};

TEST(ViewerState, EscapeLeavesFromTheReadToolAndReturnsToItFromOthers) {
  Viewer v(3);
  v.state->setTool(ViewerTool::comment);
  v.state->escape();
  EXPECT_EQ(v.state->tool(), ViewerTool::read);
  EXPECT_TRUE(v.left.isEmpty());
  v.state->escape();
  EXPECT_EQ(v.left, QList<Way>{Way::Escape});
}

TEST(ViewerState, AMergeResultStartsUnsavedAndAsksBeforeLeaving) {
  Viewer v(2, true);
  QSignalSpy questions(v.state->leaveGuard(), &ViewerLeaveGuard::discardQuestion);
  // With unsaved changes, leave() raises the question and sends no leaveRequested alongside it.
  v.state->leave(Way::CloseShortcut);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0][0].toString(), "Je hebt niet-opgeslagen wijzigingen in offerte.pdf.");
  EXPECT_TRUE(v.left.isEmpty());
}

TEST(ViewerState, TheDocumentIsClosedOnceWhenTheViewerGoes) {
  struct Case {
    const char* name;
    bool disposeFirst;
  } cases[] = {{"disposed, then destroyed", true}, {"destroyed only", false}};
  for (const auto& c : cases) {
    Viewer v(4);
    if (c.disposeFirst) v.state->dispose();
    // Destroying after dispose() must not run the link's close a second time; without dispose()
    // the destruction itself has to run it.
    v.state.reset();
    EXPECT_EQ(v.closes, 1) << c.name;
  }
}

TEST(ViewerState, PagesInViewReachBothCaches) {
  Viewer v(40);
  v.state->canvas()->onViewport(1000, 800);
  // At fit width page 0 is about 1336 pixels high, more than the 800 of the view, so pages 1 and 2
  // are asked for ahead of being visible.
  EXPECT_EQ(v.shownPages, (QList<int>{0, 1, 2}));
  v.state->thumbnails()->onView(0, 700);
  EXPECT_EQ(v.shownThumbs, (QList<int>{0, 1, 2, 3, 4}));
}

TEST(ViewerState, ThumbnailToggle) {
  Viewer v(5);
  EXPECT_TRUE(v.state->showThumbs());
  v.state->toggleThumbs();
  EXPECT_FALSE(v.state->showThumbs());
  v.state->toggleThumbs();
  EXPECT_TRUE(v.state->showThumbs());
}

}  // namespace
}  // namespace folvane::app
