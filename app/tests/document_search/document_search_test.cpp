// The document search on fake pages: debouncing, the order of pages, which
// hit becomes current and when it is revealed, stepping, the texts of the
// panel, refresh, late answers and failing pages.
#include <gtest/gtest.h>

#include "core/document_search/search_texts.h"
#include "document_search/fake_search.h"

namespace folvane::app::test {
namespace {

// Drives DocumentSearch by hand, so that a test decides when the typing delay ends and when a page
// answers. setQuery arms the fake timer or, with true as its second argument, asks the first page
// at once; an answer then leads to the request for the next page. Hits are put in `pages.hits`
// before their page is answered, and the reveal callback collects in `revealed` what the search
// wants shown. `pages` is declared before `search` and so is destroyed after it.
struct SearchOn {
  FakePages pages;
  FakeTimer* timer = nullptr;
  std::unique_ptr<DocumentSearch> search;
  QList<SearchMatch> revealed;

  explicit SearchOn(int pageCount, int viewerPage = 0) {
    auto t = std::make_unique<FakeTimer>();
    // Taken before the timer is moved into the search, which owns it from then on; the pointer is
    // good only while the search keeps that timer.
    timer = t.get();
    search = std::make_unique<DocumentSearch>(pageCount, pages.searchPage(), std::move(t));
    search->setCurrentPage([viewerPage] { return viewerPage; });
    search->setOnReveal([this](const SearchMatch& m) { revealed.append(m); });
  }
};

TEST(DocumentSearch, TypingIsSearchedOnce220MsAfterTheLastKey) {
  SearchOn s(3);
  for (const char* typed : {"J", "Ja", "Jan"}) s.search->setQuery(QString::fromLatin1(typed));
  // The search counts as busy during the delay already, although no page has been asked yet.
  EXPECT_TRUE(s.search->searching());
  EXPECT_EQ(s.search->status(), QStringLiteral("Zoeken…"));
  EXPECT_TRUE(s.pages.calls.empty());
  EXPECT_EQ(s.timer->startedMs, 220);
  // One firing starts one run with the last text: three pages are asked for "Jan", and "J" and
  // "Ja" never reach them.
  s.timer->fire();
  s.pages.answerAll();
  ASSERT_EQ(s.pages.calls.size(), 3u);
  for (const auto& c : s.pages.calls) EXPECT_EQ(c.query, QStringLiteral("Jan"));
  EXPECT_FALSE(s.search->searching());
  EXPECT_TRUE(s.search->noResults());
  EXPECT_EQ(s.search->status(), QStringLiteral("Geen resultaten"));
}

TEST(DocumentSearch, AQueryOfSpacesStartsNothing) {
  SearchOn s(3);
  s.search->setQuery(QStringLiteral("   "));
  EXPECT_FALSE(s.search->searching());
  EXPECT_FALSE(s.timer->pending());
  EXPECT_FALSE(s.search->noResults());
  EXPECT_EQ(s.search->status(), QString());
  // Four spaces differ from the three set before, so this is a changed text, and even the
  // immediate flag asks no page.
  s.search->setQuery(QStringLiteral("    "), true);
  EXPECT_TRUE(s.pages.calls.empty());
}

TEST(DocumentSearch, PagesAreSearchedInOrderOneAtATime) {
  SearchOn s(4);
  // setQuery asks page 0 itself, so the loop below starts with one request out.
  s.search->setQuery(QStringLiteral("x"), true);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.pages.inFlight(), 1);
    EXPECT_EQ(s.pages.calls.back().page, i);
    s.pages.answerOne();
  }
  EXPECT_EQ(s.pages.inFlight(), 0);
  // A restart while a page is out waits for that page's answer.
  s.search->setQuery(QStringLiteral("y"), true);
  s.search->setQuery(QStringLiteral("z"), true);
  EXPECT_EQ(s.pages.inFlight(), 1);
  s.search->setQuery(QStringLiteral("w"), true);
  EXPECT_EQ(s.pages.inFlight(), 1);
  // Answers the page that was asked for "y". Only now may page 0 be asked again, with the newest
  // text "w"; "z" is skipped.
  s.pages.answerOne();
  EXPECT_EQ(s.pages.inFlight(), 1);
  EXPECT_EQ(s.pages.calls.back().query, QStringLiteral("w"));
  EXPECT_EQ(s.pages.calls.back().page, 0);
}

TEST(DocumentSearch, TheCurrentHitIsTheFirstFromTheViewersPage) {
  struct Case {
    const char* name;
    std::vector<int> hitPages;
    int expectedCurrentPage;
    int revealedAfterPage;  // the page whose answer makes it current
  };
  // With the viewer on page 4, the hit on page 1 arrives first but is passed over for the one on
  // page 6. With hits on 0 and 1 only, the choice has to wait for page 9, since a later page could
  // still hold a nearer hit.
  const Case cases[] = {
      {"hits before and after page 4", {1, 6}, 6, 6},
      {"hits only before page 4: the first, after the last page", {0, 1}, 0, 9},
      {"a hit on page 4 itself", {2, 4}, 4, 4},
  };
  for (const Case& c : cases) {
    SearchOn s(10, 4);
    for (int p : c.hitPages) s.pages.hits[p] = {hitOn(p)};
    s.search->setQuery(QStringLiteral("Jansen"), true);
    int madeCurrentAt = -1;
    for (int page = 0; page < 10; ++page) {
      s.pages.answerOne();
      // Keeps the first page after whose answer a hit is current; later answers must not overwrite
      // it.
      if (madeCurrentAt < 0 && s.search->current() >= 0) madeCurrentAt = page;
    }
    EXPECT_EQ(madeCurrentAt, c.revealedAfterPage) << c.name;
    ASSERT_GE(s.search->current(), 0) << c.name;
    EXPECT_EQ(s.search->matches()[s.search->current()].page, c.expectedCurrentPage) << c.name;
    // Exactly one reveal: hits that come in after the choice do not move the view again.
    ASSERT_EQ(s.revealed.size(), 1) << c.name;
    EXPECT_EQ(s.revealed[0].page, c.expectedCurrentPage) << c.name;
  }
}

TEST(DocumentSearch, StepsWrapAroundAtBothEnds) {
  SearchOn s(3);
  // The hits get indices 0 and 1 on page 0 and index 2 on page 2, so the steps run 1, 2, 0 forward
  // and then 2, 1 back.
  s.pages.hits[0] = {hitOn(0, 0.1), hitOn(0, 0.5)};
  s.pages.hits[2] = {hitOn(2)};
  s.search->setQuery(QStringLiteral("x"), true);
  s.pages.answerAll();
  ASSERT_EQ(s.search->current(), 0);
  struct Step {
    bool forward;
    int expected;
  };
  const Step steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}};
  for (const Step& st : steps) {
    st.forward ? s.search->next() : s.search->previous();
    EXPECT_EQ(s.search->current(), st.expected);
  }
  EXPECT_EQ(s.revealed.size(), 6);  // the first hit plus one per step
  // With no current hit, previous takes the last and next the first.
  SearchOn t(3);
  t.pages.hits[0] = {hitOn(0), hitOn(0, 0.5)};
  t.search->setQuery(QStringLiteral("x"), true);
  t.pages.answerAll();
  t.search->clear();
  t.search->previous();
  EXPECT_EQ(t.search->current(), -1);  // cleared: no hits, nothing happens
}

TEST(DocumentSearch, PreviousWithoutACurrentHitSelectsTheLast) {
  // The viewer's page lies after the hits, so they stay unselected while later pages are out. That
  // gives a list of two hits with current at -1.
  SearchOn s(10, 9);
  s.pages.hits[0] = {hitOn(0), hitOn(0, 0.5)};
  s.search->setQuery(QStringLiteral("x"), true);
  s.pages.answerOne();  // two hits, none current yet (the viewer is at page 9)
  ASSERT_EQ(s.search->current(), -1);
  s.search->previous();
  EXPECT_EQ(s.search->current(), 1);
  // The status shows the index plus one, and the plus sign says that pages are still to be
  // searched.
  EXPECT_EQ(s.search->status(), QStringLiteral("2 van 2+"));
}

TEST(DocumentSearch, StatusAndSummaryTexts) {
  struct Case {
    QString query;
    int current, count, pages;
    bool searching;
    QString status, summary;
  };
  // `current` counts from zero and -1 means none, so -1 with 4 hits reads "0 van 4+". Without hits
  // the text depends on whether the search still runs, and a blank query gives no text at all.
  const Case cases[] = {
      {"Jan", 1, 3, 2, true, "2 van 3+", "3 treffers op 2 pagina's · nog aan het zoeken"},
      {"Jan", 0, 1, 1, false, "1 van 1", "1 treffer op 1 pagina"},
      {"Jan", 2, 3, 2, false, "3 van 3", "3 treffers op 2 pagina's"},
      {"Jan", -1, 4, 1, true, "0 van 4+", "4 treffers op 1 pagina · nog aan het zoeken"},
      {"Jan", -1, 0, 0, true, "Zoeken…", ""},
      {"Jan", -1, 0, 0, false, "Geen resultaten", ""},
      {"  ", -1, 0, 0, false, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search_texts::status(c.query, c.current, c.count, c.searching), c.status) << c.status.toStdString();
    // Rows without hits are compared on the status alone.
    if (c.count > 0) EXPECT_EQ(search_texts::summary(c.count, c.pages, c.searching), c.summary);
  }
  // The page number is printed as given, with nothing added to it.
  EXPECT_EQ(search_texts::pageFailure(3, QStringLiteral("kapot")), QStringLiteral("zoeken op pagina 3 mislukt: kapot"));
}

TEST(DocumentSearch, TheModelsTextsFollowTheSearch) {
  SearchOn s(3);
  s.pages.hits[0] = {hitOn(0)};
  s.pages.hits[1] = {hitOn(1), hitOn(1, 0.5)};
  s.search->setQuery(QStringLiteral("Jan"), true);
  s.pages.answerOne();
  s.pages.answerOne();
  // Two of three pages are answered: the hit on the viewer's page 0 is current, and the two on
  // page 1 bring the total to 3.
  EXPECT_EQ(s.search->status(), QStringLiteral("1 van 3+"));
  EXPECT_EQ(s.search->summary(), QStringLiteral("3 treffers op 2 pagina's · nog aan het zoeken"));
  s.pages.answerOne();
  EXPECT_EQ(s.search->summary(), QStringLiteral("3 treffers op 2 pagina's"));
  // The text is the hit's own match, here longer than the query "Jan".
  EXPECT_EQ(s.search->matchAt(0).value(QStringLiteral("match")).toString(), QStringLiteral("Jansen"));
}

TEST(DocumentSearch, RefreshKeepsTheIndexWithoutRevealing) {
  SearchOn s(3);
  s.pages.hits[0] = {hitOn(0), hitOn(0, 0.5)};
  s.pages.hits[2] = {hitOn(2)};
  s.search->setQuery(QStringLiteral("x"), true);
  s.pages.answerAll();
  s.search->select(2);
  // Counted after select(), so that only reveals caused by the refreshes would show up below.
  const int revealedBefore = static_cast<int>(s.revealed.size());
  s.search->refresh();
  // The selection is gone as soon as the refresh starts, but index 2 is remembered until the new
  // list is long enough to hold it.
  EXPECT_EQ(s.search->current(), -1);
  s.pages.answerOne();  // two hits: not yet long enough
  EXPECT_EQ(s.search->current(), -1);
  s.pages.answerOne();
  s.pages.answerOne();
  // Page 1 adds nothing and page 2 brings the third hit, so index 2 exists again. A new query
  // would have taken hit 0, on the viewer's page.
  EXPECT_EQ(s.search->current(), 2);
  EXPECT_EQ(s.revealed.size(), revealedBefore);
  // The list came back shorter: the last hit.
  s.pages.hits.erase(2);
  s.search->refresh();
  s.pages.answerAll();
  // Index 2 no longer exists among two hits, so at the end of the run the selection falls back to
  // index 1.
  EXPECT_EQ(s.search->current(), 1);
  EXPECT_EQ(s.revealed.size(), revealedBefore);
}

TEST(DocumentSearch, LateAnswersOfAStoppedSearchAreDropped) {
  struct Case {
    const char* name;
    std::function<void(DocumentSearch&)> stop;
  };
  // The restart goes without the immediate flag, and its timer is never fired. So in all three
  // cases a request sent after the stop would be a fault of the old run.
  const Case cases[] = {
      {"restarted", [](DocumentSearch& d) { d.setQuery(QStringLiteral("ander")); }},
      {"cleared", [](DocumentSearch& d) { d.clear(); }},
      {"disposed", [](DocumentSearch& d) { d.dispose(); }},
  };
  for (const Case& c : cases) {
    SearchOn s(2);
    s.pages.hits[0] = {hitOn(0)};
    s.search->setQuery(QStringLiteral("x"), true);
    int notified = 0;
    QObject::connect(s.search.get(), &DocumentSearch::changed, [&] { ++notified; });
    c.stop(*s.search);
    // Stopping may itself tell a change; only what the late answer adds to this number counts.
    const int notifiedAtStop = notified;
    s.pages.answerOne();
    EXPECT_EQ(s.search->count(), 0) << c.name;
    EXPECT_EQ(notified, notifiedAtStop) << c.name;
    EXPECT_TRUE(s.revealed.isEmpty()) << c.name;
    EXPECT_EQ(s.pages.inFlight(), 0) << c.name;  // nothing further was asked
  }
}

TEST(DocumentSearch, OnlyPagesWithHitsAndTheEndAreTold) {
  SearchOn s(5);
  s.pages.hits[3] = {hitOn(3)};
  s.search->setQuery(QStringLiteral("x"), true);
  // Connected after setQuery, so changes told at the start of the run are not in the count.
  int notified = 0;
  QObject::connect(s.search.get(), &DocumentSearch::changed, [&] { ++notified; });
  for (int page = 0; page < 3; ++page) s.pages.answerOne();
  // Three pages without hits pass silently, although the search is still busy.
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(s.search->searching());
  s.pages.answerOne();  // page 4's hit
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(s.search->status(), QStringLiteral("1 van 1+"));
  s.pages.answerOne();  // page 5: nothing new
  EXPECT_EQ(notified, 2);  // the end: no longer searching
  EXPECT_FALSE(s.search->searching());
  EXPECT_EQ(s.search->status(), QStringLiteral("1 van 1"));
}

TEST(DocumentSearch, AFailingPageCountsAsEmpty) {
  SearchOn s(3);
  s.pages.hits[0] = {hitOn(0)};
  s.pages.hits[2] = {hitOn(2)};
  // Page 1 fails between two pages with hits, so a run that stopped there would miss the hit on
  // page 2.
  s.pages.failing = {1};
  s.search->setQuery(QStringLiteral("x"), true);
  s.pages.answerAll();
  EXPECT_EQ(s.pages.calls.size(), 3u);
  EXPECT_EQ(s.search->count(), 2);
  EXPECT_FALSE(s.search->searching());
}

TEST(DocumentSearch, WholeWordRestartsAtOnce) {
  SearchOn s(1);
  s.search->setQuery(QStringLiteral("Jan"));
  // Called while the delay for "Jan" is still pending: the wait is cancelled and page 0 is asked
  // at once with the new setting.
  s.search->setWholeWord(true);
  EXPECT_FALSE(s.timer->pending());
  ASSERT_EQ(s.pages.calls.size(), 1u);
  EXPECT_TRUE(s.pages.calls[0].wholeWord);
}

TEST(DocumentSearch, ATwoLineHitIsTwoRectanglesGrownByOnePixel) {
  const SearchMatch two = hitOn(0, 0.1, 2);
  const QList<QRectF> drawn = DocumentSearch::drawnRects(two, QSizeF(1000, 2000));
  ASSERT_EQ(drawn.size(), 2);
  // Hits are stored as fractions of the page. At 1000 by 2000 the first line starts at 100, 200
  // and measures 100 by 40; one pixel on each side makes it 99, 199, 102, 42.
  EXPECT_EQ(drawn[0], QRectF(99, 199, 102, 42));
  EXPECT_EQ(drawn[1], QRectF(99, 259, 102, 42));
  // The bounds stay in fractions and are not grown: the second line starts at 0.13 and ends at
  // 0.15, so the height from 0.1 is 0.05.
  EXPECT_EQ(two.bounds(), QRectF(0.1, 0.1, 0.1, 0.05));
  SearchOn s(1);
  s.pages.hits[0] = {two, hitOn(0, 0.5)};
  s.search->setQuery(QStringLiteral("x"), true);
  s.pages.answerAll();
  const QVariantList layer = s.search->highlightsOn(0, 1000, 2000);
  // Three rectangles for two hits: both lines of the first carry the current mark, the second
  // hit's one does not.
  ASSERT_EQ(layer.size(), 3);
  EXPECT_TRUE(layer[0].toMap()[QStringLiteral("current")].toBool());
  EXPECT_TRUE(layer[1].toMap()[QStringLiteral("current")].toBool());
  EXPECT_FALSE(layer[2].toMap()[QStringLiteral("current")].toBool());
  EXPECT_TRUE(s.search->highlightsOn(1, 1000, 2000).isEmpty());
}

}  // namespace
}  // namespace folvane::app::test

#include "core/document_search/search_field_keys.h"

namespace folvane::app::test {
namespace {

TEST(SearchFieldKeys, EnterF3AndArrowsStepEscapeCloses) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    SearchFieldKeys::Action action;
  };
  // Shift turns Return and F3 into a step back. The keypad modifier, which comes with the keypad's
  // Enter, must not change the action, and keys outside the set give None with or without Shift.
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, SearchFieldKeys::Next},
      {Qt::Key_Enter, Qt::KeypadModifier, SearchFieldKeys::Next},
      {Qt::Key_Return, Qt::ShiftModifier, SearchFieldKeys::Previous},
      {Qt::Key_F3, Qt::NoModifier, SearchFieldKeys::Next},
      {Qt::Key_F3, Qt::ShiftModifier, SearchFieldKeys::Previous},
      {Qt::Key_Down, Qt::NoModifier, SearchFieldKeys::Next},
      {Qt::Key_Up, Qt::NoModifier, SearchFieldKeys::Previous},
      {Qt::Key_Escape, Qt::NoModifier, SearchFieldKeys::Close},
      {Qt::Key_A, Qt::NoModifier, SearchFieldKeys::None},
      {Qt::Key_Left, Qt::ShiftModifier, SearchFieldKeys::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchFieldKeys::actionFor(c.key, static_cast<int>(c.mods)), c.action) << c.key;
  }
}

}  // namespace
}  // namespace folvane::app::test
