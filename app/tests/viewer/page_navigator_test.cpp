/*
 * Checks the page number field and its previous and next buttons. The model only asks for a move
 * through goToPageRequested; the viewer answers with setCurrentPage, and the field's text follows
 * from that. While editing is on, the typed text is kept apart from the current page, and ending
 * the edit brings the page number back. Pages count from 0 in the model and from 1 in the field.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/viewer/page_navigator_model.h"

namespace folvane::app {
namespace {

// A navigator wired to a viewer that clamps go-to-page requests to its pages
// and makes the target current at once.
struct Navigator {
  // The lambdas hold this, so a Navigator has to stay where it was built. The move is counted
  // before the clamp, so a request for the page already shown counts too.
  explicit Navigator(int pages) {
    model.setPageCount(pages);
    QObject::connect(&model, &PageNavigatorModel::goToPageRequested, [this, pages](int page) {
      ++moves;
      model.setCurrentPage(std::clamp(page, 0, pages - 1));
    });
    QObject::connect(&model, &PageNavigatorModel::focusReleaseRequested, [this] { ++focusReleases; });
  }
  PageNavigatorModel model;
  int moves = 0;
  int focusReleases = 0;
};

TEST(PageNavigator, SubmitMovesToTheTypedPageAndShowsWhereItLanded) {
  // Starts on page 2, shown as "3". Text that is not a whole number, such as "4x", moves nothing
  // and gives "3" back. A number too large for an integer type still counts as a number and lands
  // on the last page. Focus is released once in either case.
  struct Case {
    const char* typed;
    int moves;
    int page;
    const char* shown;
  } cases[] = {
      {"5", 1, 4, "5"},   {"50", 1, 9, "10"},  {"0", 1, 0, "1"},    {" 7 ", 1, 6, "7"},
      {"", 0, 2, "3"},    {"abc", 0, 2, "3"},  {"9999", 1, 9, "10"}, {"99999999999999999999", 1, 9, "10"},
      {"4x", 0, 2, "3"},
  };
  for (const auto& c : cases) {
    Navigator n(10);
    n.model.setCurrentPage(2);
    n.model.setEditing(true);
    n.model.setTyped(c.typed);
    n.model.submit(c.typed);
    EXPECT_EQ(n.moves, c.moves) << c.typed;
    EXPECT_EQ(n.model.currentPage(), c.page) << c.typed;
    EXPECT_EQ(n.model.text(), QString::fromUtf8(c.shown)) << c.typed;
    EXPECT_EQ(n.focusReleases, 1) << c.typed;
    EXPECT_FALSE(n.model.editing()) << c.typed;
  }
}

TEST(PageNavigator, ScrollingDoesNotOverwriteWhatIsBeingTyped) {
  Navigator n(10);
  n.model.setEditing(true);
  n.model.setTyped("3");
  // The current page does change here; only the text waits, which is why "7" appears once editing
  // ends.
  n.model.setCurrentPage(6);
  EXPECT_EQ(n.model.text(), "3");
  // Leaving the field without Enter: no move, the current page comes back.
  n.model.setEditing(false);
  EXPECT_EQ(n.moves, 0);
  EXPECT_EQ(n.model.text(), "7");
  n.model.setCurrentPage(8);
  EXPECT_EQ(n.model.text(), "9");
}

TEST(PageNavigator, OnlyDigitsReachTheField) {
  struct Case {
    const char* typed;
    // Other characters are dropped one by one, so "1a2" becomes "12", where submit would refuse
    // the text as a whole. Digits outside ASCII are dropped too.
    const char* kept;
  } cases[] = {{"12", "12"}, {"1a2", "12"}, {"-3", "3"}, {" 4 ", "4"}, {"٣", ""}, {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(PageNavigatorModel::digitsOnly(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
  }
}

TEST(PageNavigator, PreviousAndNextAtTheEnds) {
  struct Case {
    int pages, current;
    bool back, forward;
  } cases[] = {{1, 0, false, false}, {10, 0, false, true}, {10, 9, true, false}, {10, 4, true, true}};
  for (const auto& c : cases) {
    // Each direction gets its own navigator, so that going back does not change where going
    // forward starts. At an end the request is not sent at all, hence 0 moves.
    Navigator back(c.pages);
    back.model.setCurrentPage(c.current);
    EXPECT_EQ(back.model.canGoBack(), c.back);
    back.model.goBack();
    EXPECT_EQ(back.moves, int(c.back));
    Navigator forward(c.pages);
    forward.model.setCurrentPage(c.current);
    EXPECT_EQ(forward.model.canGoForward(), c.forward);
    forward.model.goForward();
    EXPECT_EQ(forward.moves, int(c.forward));
  }
  Navigator n(10);
  n.model.setCurrentPage(4);
  n.model.goForward();
  EXPECT_EQ(n.model.currentPage(), 5);
  n.model.goBack();
  EXPECT_EQ(n.model.currentPage(), 4);
}

}  // namespace
}  // namespace folvane::app
