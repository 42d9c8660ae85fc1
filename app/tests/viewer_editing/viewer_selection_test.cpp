// Text selection requests (one at a time, one follow-up, stale answers
// dropped), copy and paste decisions (also across two viewers), the search
// preset and stepping, and revealing an area.
#include <gtest/gtest.h>

#include <QTest>

#include "core/viewer/page_layout.h"
#include "core/viewer/reveal_area.h"
#include "core/viewer/search_preset.h"
#include "support/qt_app.h"
#include "viewer_editing/viewer_fixture.h"

namespace folvane::app {
namespace {

using test::EditingViewer;

// Points come in pixels with the drawn page size behind them. The start alone asks for nothing;
// the first update sends a request and later ones only replace the points that wait. The follow-up
// therefore ends at 50 / 100 and 60 / 200, or (0.5, 0.3), and the point (30, 40) is never asked
// for.
TEST(ViewerSelection, AFastDragSendsOneRequestAndOneFollowUpWithTheNewestPoints) {
  EditingViewer v;
  v.state->selStart(1, 10, 10, 100, 200);
  v.state->selUpdate(1, 20, 20, 100, 200);
  v.state->selUpdate(1, 30, 40, 100, 200);
  v.state->selUpdate(1, 50, 60, 100, 200);
  ASSERT_EQ(v.requests.size(), 1);
  v.requests[0].answer("eerste");
  test::settle();
  ASSERT_EQ(v.requests.size(), 2);
  EXPECT_EQ(v.requests[1].to, QPointF(0.5, 0.3));
  EXPECT_EQ(v.state->selectionText(), "eerste");
  v.requests[1].answer("eerste regel");
  test::settle();
  // No points changed after the follow-up was sent, so its answer must not start a third request.
  EXPECT_EQ(v.requests.size(), 2);
  EXPECT_EQ(v.state->selectionPage(), 1);
  EXPECT_EQ(v.state->selectionText(), "eerste regel");
  ASSERT_EQ(v.state->selectionRects().size(), 1);
  // The fixture's default rectangle starts at 0.1 and is 0.5 wide. It holds floats, hence the
  // wider tolerance.
  EXPECT_NEAR(v.state->selectionRects()[0].toRectF().right(), 0.6, 1e-6);
}

TEST(ViewerSelection, PointsStickToThePageAndOtherPagesAreIgnored) {
  EditingViewer v;
  v.state->selStart(2, 50, 50, 100, 100);
  v.state->selUpdate(1, 10, 10, 100, 100);  // another page: not this drag
  EXPECT_TRUE(v.requests.isEmpty());
  // -40 of 100 is held at 0 and 500 of 100 at 1, so a drag that leaves the page selects up to its
  // edge.
  v.state->selUpdate(2, -40, 500, 100, 100);
  ASSERT_EQ(v.requests.size(), 1);
  EXPECT_EQ(v.requests[0].page, 2);
  EXPECT_EQ(v.requests[0].from, QPointF(0.5, 0.5));
  EXPECT_EQ(v.requests[0].to, QPointF(0, 1));
}

TEST(ViewerSelection, BlankTextSelectsNothingAndAFailureKeepsTheSelection) {
  EditingViewer v;
  v.state->selStart(0, 0, 0, 100, 100);
  v.state->selUpdate(0, 50, 50, 100, 100);
  v.requests[0].answer("woord");
  test::settle();
  ASSERT_EQ(v.state->selectionText(), "woord");
  v.state->selUpdate(0, 60, 60, 100, 100);
  // A failed request has to end the waiting just as an answer does. Otherwise the next update
  // would be held back for good and the third request below would never come.
  v.requests[1].promise->start();
  v.requests[1].promise->setException(std::make_exception_ptr(UserError("kapot")));
  v.requests[1].promise->finish();
  test::settle();
  EXPECT_EQ(v.state->selectionText(), "woord");
  v.state->selUpdate(0, 70, 70, 100, 100);
  ASSERT_EQ(v.requests.size(), 3);
  v.requests[2].answer(" \n\t ");
  test::settle();
  // An answer with only whitespace replaces the earlier word with no selection at all, marked by
  // page -1.
  EXPECT_EQ(v.state->selectionPage(), -1);
}

TEST(ViewerSelection, AStaleAnswerStillLetsTheNewerDragOnAnotherPageAsk) {
  EditingViewer v;
  v.state->selStart(0, 0, 0, 100, 100);
  v.state->selUpdate(0, 50, 50, 100, 100);
  // A new drag on page 2 while page 0's answer waits.
  v.state->clearSelection();
  v.state->selStart(2, 10, 10, 100, 100);
  v.state->selUpdate(2, 90, 20, 100, 100);
  // Clearing the selection does not free the one open request, so the drag on page 2 has to wait
  // for page 0's answer.
  ASSERT_EQ(v.requests.size(), 1);
  v.requests[0].answer("oud");
  test::settle();
  ASSERT_EQ(v.requests.size(), 2) << "the newer points must be asked for";
  EXPECT_EQ(v.requests[1].page, 2);
  v.requests[1].answer("nieuw");
  test::settle();
  EXPECT_EQ(v.state->selectionPage(), 2);
  EXPECT_EQ(v.state->selectionText(), "nieuw");
}

// A press on the same page clears the selection and starts anew: the drag's
// answer that comes after it must not bring the old selection back.
TEST(ViewerSelection, AnAnswerForADragBeforeAPressOnTheSamePageIsStale) {
  EditingViewer v;
  v.state->selStart(0, 0, 0, 100, 100);
  v.state->selUpdate(0, 50, 50, 100, 100);
  ASSERT_EQ(v.requests.size(), 1);
  // The press of a click, as the page's selection layer does it.
  v.state->clearSelection();
  // Both presses are on page 0, so comparing page numbers cannot show that the waiting answer is
  // old; the state has to tell one drag from the next.
  v.state->selStart(0, 70, 70, 100, 100);
  v.requests[0].answer("oude selectie");
  test::settle();
  EXPECT_EQ(v.state->selectionText(), QString());
  EXPECT_EQ(v.state->selectionPage(), -1);
  EXPECT_EQ(v.requests.size(), 1) << "a click without a drag asks for nothing";
}

TEST(ViewerSelection, CtrlADuringAWaitingDragAsksForTheWholePage) {
  EditingViewer v;
  v.state->selStart(0, 0, 0, 100, 100);
  v.state->selUpdate(0, 50, 50, 100, 100);
  // Ctrl+A takes the follow-up place that a newer drag point would take: it is sent once the open
  // request is answered, with the all flag set.
  v.state->selectAll();
  ASSERT_EQ(v.requests.size(), 1);
  v.requests[0].answer("half");
  test::settle();
  ASSERT_EQ(v.requests.size(), 2);
  EXPECT_TRUE(v.requests[1].all);
  EXPECT_EQ(v.requests[1].page, 0);
  v.requests[1].answer("hele pagina");
  test::settle();
  EXPECT_EQ(v.state->selectionText(), "hele pagina");

  // Ctrl+A outside the read tool does nothing.
  v.state->setTool(ViewerTool::text);
  v.state->selectAll();
  EXPECT_EQ(v.requests.size(), 2);
}

// Makes a selection on page 0 from drag to answer. No request may be open when it is called: the
// drag would then wait its turn, and last() would be the older request.
void select(EditingViewer& v, const std::string& text) {
  v.state->selStart(0, 0, 0, 100, 100);
  v.state->selUpdate(0, 50, 50, 100, 100);
  v.requests.last().answer(text);
  test::settle();
}

TEST(ViewerClipboard, CopyAndCutMessages) {
  EditingViewer v;
  // Copying finishes through a future, so the message and the clipboard are read only after
  // waiting for it.
  ASSERT_TRUE(test::waitFor(v.state->_copy(false)));
  EXPECT_EQ(v.toasts.last(), "Selecteer eerst tekst of een item om te kopiëren");
  ASSERT_TRUE(test::waitFor(v.state->_copy(true)));
  EXPECT_EQ(v.toasts.last(), "Selecteer eerst tekst of een item om te knippen");

  select(v, "Hallo wereld");
  ASSERT_TRUE(test::waitFor(v.state->_copy(false)));
  EXPECT_EQ(v.clipboard, "Hallo wereld");
  EXPECT_EQ(v.toasts.last(), "Tekst gekopieerd");
  // Cutting page text copies it and removes nothing from the document, so the message points to
  // the ways that do.
  ASSERT_TRUE(test::waitFor(v.state->_copy(true)));
  EXPECT_EQ(v.toasts.last(),
            "Tekst gekopieerd. Tekst in de PDF zelf haal je weg met Zwart maken of door hem te bewerken.");

  // A selected text box wins over the text selection.
  v.session().pasteText(0, QPointF(0.2, 0.2), "Doos");
  ASSERT_TRUE(v.session().selected());
  ASSERT_TRUE(test::waitFor(v.state->_copy(false)));
  EXPECT_EQ(v.clipboard, "Doos");
  EXPECT_EQ(v.toasts.last(), "Tekstvak gekopieerd · Ctrl+V om te plakken");
}

// A copied item is kept as a clip that viewers share, next to the clipboard text seen at copy
// time. Pasting compares that text with the current one: equal means the clip is the newest thing
// copied, different means that something was copied elsewhere since.
TEST(ViewerClipboard, PasteDecidesBetweenTheClipAndNewerClipboardText) {
  EditingViewer a;
  EditingViewer b;
  a.clipboard = QStringLiteral("iets anders");
  // Each fixture has its own clipboard, so b gets the same text to stand for the one clipboard
  // both would see.
  b.clipboard = a.clipboard;
  a.session().arm(ArmedMark(MarkKind::box));
  a.session().placeArmed(0, QPointF(0.5, 0.5));
  a.session().disarm();
  a.session().select(a.session().placements().first()->id);
  ASSERT_TRUE(test::waitFor(a.state->_copy(false)));
  EXPECT_EQ(a.toasts.last(), "Selectievakje gekopieerd · Ctrl+V om te plakken");
  EXPECT_EQ(a.clipboard, "iets anders");  // left alone

  // The clipboard still holds what it held at copy time: the clip is pasted,
  // in another viewer too.
  ASSERT_TRUE(test::waitFor(b.state->_paste()));
  ASSERT_EQ(b.session().placements().size(), 1);
  EXPECT_EQ(b.session().placements().first()->kind(), PlacementKind::checkbox);

  // Newer text on the clipboard becomes a text box a third down the view.
  b.clipboard = QStringLiteral("Nieuwe tekst");
  ASSERT_TRUE(test::waitFor(b.state->_paste()));
  ASSERT_EQ(b.session().placements().size(), 2);
  EXPECT_EQ(b.session().placements().last()->kind(), PlacementKind::text);
  EXPECT_EQ(b.toasts.last(), "Tekst geplakt als tekstvak. Sleep het naar de juiste plek.");

  b.clipboard = QStringLiteral("   ");
  // Blank text also differs from the text at copy time, so the older clip is not used in its
  // place; the user gets an explanation and nothing is placed.
  ASSERT_TRUE(test::waitFor(b.state->_paste()));
  EXPECT_EQ(b.toasts.last(), "Er staat geen tekst op het klembord. Een afbeelding voeg je toe met Afbeelding (I).");
  EXPECT_EQ(b.session().placements().size(), 2);

  // Nothing while a save runs; a locked document asks first.
  b.clipboard = QStringLiteral("meer");
  b.session().setBusy(true);
  ASSERT_TRUE(test::waitFor(b.state->_paste()));
  EXPECT_EQ(b.session().placements().size(), 2);
  b.session().setBusy(false);
  EditingViewer sealed([] {
    test::FakeDocumentRecipe r;
    r.lock = PdfLock::sealed;
    return r;
  }());
  // There is usable text on the clipboard, so the lock alone is what stops this paste.
  sealed.clipboard = QStringLiteral("tekst");
  ASSERT_TRUE(test::waitFor(sealed.state->_paste()));
  EXPECT_TRUE(sealed.session().placements().isEmpty());
  EXPECT_EQ(sealed.toasts.last(), "Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd.");
}

// Runs of whitespace become one space and the ends are trimmed, since a selection can span lines.
// The limit of 100 characters is inclusive: 100 are searched for, 101 give no preset instead of a
// shortened one, and blank text gives none either.
TEST(ViewerSearch, PresetFromTheSelection) {
  struct Case {
    QString selected;
    std::optional<QString> preset;
  } cases[] = {
      {"twee\n   woorden", QString("twee woorden")},
      {"  \t ", std::nullopt},
      {QString(100, 'a'), QString(100, 'a')},
      {QString(101, 'a'), std::nullopt},
      {" x ", QString("x")},
  };
  for (const Case& c : cases) EXPECT_EQ(searchPreset(c.selected), c.preset) << c.selected.toStdString();
}

TEST(ViewerSearch, OpeningClosingAndStepping) {
  EditingViewer v;
  // "offerte" is found once on page 2 and once on page 3.
  QList<int> searched;
  // Takes the fixture's services and swaps only the page search, so the other fakes keep working
  // after setServices().
  ViewerServices services = v.state->services();
  services.searchPage = [&searched](int page, const QString& query, bool) {
    searched.append(page);
    QList<SearchMatch> hits;
    if (query.compare("offerte", Qt::CaseInsensitive) == 0 && page > 0)
      hits.append({page, {QRectF(0.1, page == 1 ? 0.5 : 0.1, 0.2, 0.02)}});
    return readyFuture(hits);
  };
  v.state->setServices(services);
  QSignalSpy field(v.state.get(), &ViewerState::searchFieldRequested);
  v.state->openSearch();
  EXPECT_TRUE(v.state->searchOpen());
  ASSERT_EQ(field.size(), 1);
  EXPECT_EQ(field.last()[0].toString(), "");
  v.state->search()->setQuery("offerte", true);
  // The search runs on through the event loop even though each page's hits are ready at once, so
  // the test waits until it reports that it is done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !v.state->search()->searching(); }, 5000));
  EXPECT_EQ(searched, (QList<int>{0, 1, 2}));
  ASSERT_EQ(v.state->search()->count(), 2);
  EXPECT_EQ(v.state->search()->current(), 0);
  v.state->findNext();
  EXPECT_EQ(v.state->search()->current(), 1);
  v.state->findNext();
  EXPECT_EQ(v.state->search()->current(), 0);  // wraps
  // True steps backwards; from the first of the two hits that wraps to the last.
  v.state->findNext(true);
  EXPECT_EQ(v.state->search()->current(), 1);
  v.state->closeSearch();
  EXPECT_FALSE(v.state->searchOpen());
  // Closing empties the active query, but the text is remembered apart from it for the next F3.
  EXPECT_EQ(v.state->search()->query(), "");
  // F3 on a closed panel opens it with the last query.
  v.state->findNext();
  EXPECT_TRUE(v.state->searchOpen());
  EXPECT_EQ(field.last()[0].toString(), "offerte");
  // Open again with a selection: the selection is the query; Escape closes.
  select(v, "Twee\n  woorden");
  v.state->openSearch();
  EXPECT_EQ(field.last()[0].toString(), "Twee woorden");
  // Escape undoes one thing at a time: first the text selection, then the open panel.
  v.state->escape();  // the selection first
  EXPECT_TRUE(v.state->searchOpen());
  v.state->escape();
  EXPECT_FALSE(v.state->searchOpen());
}

// An area counts as visible when its top lies below the covered band at the top and its bottom
// stays out of the lowest 24 pixels. Otherwise it is brought to a third of the view height, 800 /
// 3 or about 267 pixels down. Moves longer than three view heights, 2400 pixels, are jumps;
// shorter ones scroll.
TEST(ViewerSearch, RevealArea) {
  // Ten pages 1000 high with gaps of 20 in a column 800 high.
  const PageLayout layout(PageSizes(10, bridge::PdfPageSize{595, 842}), 1.0, 1000, 28, 16);
  // Taken from the layout so that the cases can be written as distances from page 3 and do not
  // depend on its margins and gaps.
  const double top3 = layout.top(3), h3 = layout.height(3);
  struct Case {
    const char* name;
    double v;
    QRectF rect;
    // Height at the top of the view that is covered, larger while the search panel is open. With
    // the area 50 pixels down, a band of 80 hides it and one of 16 does not.
    double band;
    std::optional<double> target;
    bool jump;
  } cases[] = {
      {"visible below the band", top3 - 100, QRectF(0.1, 0.1, 0.2, 0.02), 16, std::nullopt, false},
      {"under the search band", top3 + 0.1 * h3 - 50, QRectF(0.1, 0.1, 0.2, 0.02), 80, top3 + 0.1 * h3 - 800.0 / 3,
       false},
      {"same spot, panel closed", top3 + 0.1 * h3 - 50, QRectF(0.1, 0.1, 0.2, 0.02), 16, std::nullopt, false},
      {"bottom band of 24", top3 + 0.5 * h3 - 800 + 20, QRectF(0.1, 0.5, 0.2, 0.0), 16, top3 + 0.5 * h3 - 800.0 / 3,
       false},
      {"far away: a jump", 0, QRectF(0.1, 0.1, 0.2, 0.02), 16, top3 + 0.1 * h3 - 800.0 / 3, true},
      // The jump starts at three heights of the page area.
      {"just over three heights: a jump", top3 + 0.1 * h3 - 800.0 / 3 - 2401, QRectF(0.1, 0.1, 0.2, 0.02), 16,
       top3 + 0.1 * h3 - 800.0 / 3, true},
      {"just under three heights: a scroll", top3 + 0.1 * h3 - 800.0 / 3 - 2399, QRectF(0.1, 0.1, 0.2, 0.02), 16,
       top3 + 0.1 * h3 - 800.0 / 3, false},
      {"above the view, over three heights back: a jump", top3 + 0.1 * h3 - 800.0 / 3 + 2401, QRectF(0.1, 0.1, 0.2, 0.02),
       16, top3 + 0.1 * h3 - 800.0 / 3, true},
      {"just below the top band: visible", top3 + 0.1 * h3 - 81, QRectF(0.1, 0.1, 0.2, 0.02), 80, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The horizontal maximum is 0 here, so no case may give a sideways move.
    RevealView view{c.v, 0, 1000, 800, layout.totalHeight() - 800, 0, c.band};
    const RevealMove move = revealMove(layout, 3, c.rect, view);
    ASSERT_EQ(move.vertical.has_value(), c.target.has_value());
    if (c.target) {
      EXPECT_NEAR(*move.vertical, *c.target, 1e-6);
      EXPECT_EQ(move.jump, c.jump);
    }
    EXPECT_FALSE(move.horizontal);
  }
  // Sideways, only when the column can scroll sideways.
  RevealView wide{layout.top(0), 0, 300, 800, layout.totalHeight() - 800, 700, 16};
  const RevealMove side = revealMove(layout, 0, QRectF(0.8, 0.2, 0.1, 0.02), wide);
  ASSERT_TRUE(side.horizontal);
  EXPECT_NEAR(*side.horizontal, std::clamp(layout.left(0) + 0.8 * layout.width(0) - 100, 0.0, 700.0), 1e-6);
}

}  // namespace
}  // namespace folvane::app
