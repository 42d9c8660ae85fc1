// The recognition dialog's state over fake page tests and recognisers: the
// summary and main button for each kind of document, the run with its
// progress and stop request, and failures of the scan and of a page.
#include <gtest/gtest.h>

#include <QPromise>
#include <QSignalSpy>
#include <map>
#include <memory>
#include <set>

#include "core/async/user_error.h"
#include "core/ocr/ocr_dialog_state.h"
#include "edit_session/session_fixture.h"
#include "support/await.h"

namespace folvane::app::test {
namespace {

using folvane::test::spinUntil;

// Pages recognised by hand: each call leaves a pending promise the test
// finishes with a number of words, or a failure.
struct FakeRecognizer {
  // Keyed by zero-based page. An entry stays after its promise finishes, and asking for the same
  // page again replaces it, as the second run in FailingPageThenANewRun does for page 0.
  std::map<int, std::shared_ptr<QPromise<int>>> pending;
  // Pages in the order they were asked for, repeats included, so a failed run and the run after it
  // can leave 0, 1, 0.
  QList<int> asked;

  // The returned function holds a pointer to this object, so the recogniser has to outlive the
  // state that calls it; the tests declare it first.
  PageRecognizer fn() {
    return [this](int page) {
      asked.append(page);
      auto p = std::make_shared<QPromise<int>>();
      p->start();
      pending[page] = p;
      return p->future();
    };
  }
  // The page must have been asked for already. Page 0 is asked for within run() itself, so tests
  // finish it straight away; for later pages they first wait on asked or doneCount. A failed
  // ASSERT leaves only this helper, not the calling test.
  void finish(int page, int words) {
    ASSERT_TRUE(pending.count(page)) << page;
    pending[page]->addResult(words);
    pending[page]->finish();
  }
  void fail(int page, const QString& text) {
    ASSERT_TRUE(pending.count(page)) << page;
    // The exception travels through the future, and its text ends up behind the "Tekst herkennen
    // mislukt: " prefix in errorText().
    pending[page]->setException(UserError(text));
    pending[page]->finish();
  }
};

// A dialog state wired to a session over a fake document. The constructor also runs the scan and
// waits for its end, so a test starts with the summary and button settled.
struct Dialog {
  Dialog(int pages, std::set<int> scans, FakeRecognizer& recognizer, std::optional<int> failingTest = {})
      : session(recipeOf(pages)),
        state(
            pages,
            [scans, failingTest](int page) -> QFuture<bool> {
              // Checked before scans, so a page that is listed as a scan can fail its test too.
              if (failingTest && *failingTest == page) {
                return failedWith<bool>(UserError(QStringLiteral("pagina kapot")));
              }
              return succeeded(scans.count(page) > 0);
            },
            recognizer.fn(),
            [s = session.session.get()](const QList<int>& p, PageRecognizer r, std::function<bool()> stop,
                                        std::function<void(int)> progress) {
              // Runs go through the session's own recognizeText, which is why tests can check
              // isChanged() after a page is done.
              return s->recognizeText(p, std::move(r), std::move(stop), std::move(progress));
            }) {
    state.scan();
    // A failed scan sets an error text and leaves scanned() false, so waiting on scanned() alone
    // would last until the timeout.
    spinUntil([&] { return state.scanned() || !state.errorText().isEmpty(); });
  }
  static folvane::test::FakeDocumentRecipe recipeOf(int pages) {
    folvane::test::FakeDocumentRecipe r;
    r.pages = QList<QSizeF>(pages, QSizeF(595, 842));
    return r;
  }
  // Declared before state because state's run function keeps a raw pointer into it: the session is
  // built first and destroyed last.
  SessionOn session;
  OcrDialogState state;
};

// The checkbox is offered only when some page already has text. The button names a count from two
// pages up: three scans of ten give "3 pagina's herkennen", one gives plain "Herkennen". With no
// scans it is disabled until the box is ticked.
TEST(OcrDialogState, SummaryCheckboxAndMainButton) {
  struct Case {
    const char* name;
    int pages;
    std::set<int> scans;
    QString summary;
    QString checkbox;  // empty: no checkbox
    QString button;
    bool enabled;
  } cases[] = {
      {"one-page scan", 1, {0}, "Deze pagina is een scan zonder tekst.", "", "Herkennen", true},
      {"3 of 10", 10, {1, 4, 7}, "3 van de 10 pagina's zijn scans zonder tekst.", "Ook pagina's die al tekst hebben",
       "3 pagina's herkennen", true},
      {"1 of 10", 10, {5}, "1 van de 10 pagina's is een scan zonder tekst.", "Ook pagina's die al tekst hebben",
       "Herkennen", true},
      {"all scans", 4, {0, 1, 2, 3}, "Alle 4 pagina's zijn scans zonder tekst.", "", "4 pagina's herkennen", true},
      {"all with text", 3, {}, "Alle pagina's hebben al tekst. Je kunt ze toch opnieuw laten herkennen.",
       "Toch alle pagina's herkennen", "Herkennen", false},
  };
  for (const Case& c : cases) {
    FakeRecognizer recognizer;
    Dialog d(c.pages, c.scans, recognizer);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.state.summary(), c.summary);
    EXPECT_EQ(d.state.offersAllPages(), !c.checkbox.isEmpty());
    EXPECT_EQ(d.state.allPagesLabel(), c.checkbox);
    EXPECT_EQ(d.state.runLabel(), c.button);
    EXPECT_EQ(d.state.canRun(), c.enabled);
  }
}

// Ticking the box makes the run cover the whole document: from 3 to 10 pages here, and from none
// to 3 in the document without scans, which also enables the button.
TEST(OcrDialogState, TickingAllPagesWidensTheRun) {
  FakeRecognizer recognizer;
  Dialog d(10, {1, 4, 7}, recognizer);
  d.state.setAllPages(true);
  EXPECT_EQ(d.state.runLabel(), "10 pagina's herkennen");
  EXPECT_EQ(d.state.pages().size(), 10);

  FakeRecognizer other;
  Dialog withText(3, {}, other);
  EXPECT_FALSE(withText.state.canRun());
  withText.state.setAllPages(true);
  EXPECT_TRUE(withText.state.canRun());
  EXPECT_EQ(withText.state.runLabel(), "3 pagina's herkennen");
}

TEST(OcrDialogState, ScanningShowsItsOwnSummary) {
  FakeRecognizer recognizer;
  SessionOn session(Dialog::recipeOf(2));
  // Stays unfinished during the expectations, which holds the scan at its start. The page test
  // refers to it by reference, so it is declared before the state.
  QPromise<bool> never;
  never.start();
  OcrDialogState state(2, [&](int) { return never.future(); }, recognizer.fn(), {});
  state.scan();
  EXPECT_EQ(state.summary(), "Pagina's bekijken…");
  EXPECT_FALSE(state.offersAllPages());
  EXPECT_FALSE(state.canRun());
  never.addResult(false);
  never.finish();
}

// Pages 0 and 1 pass their test and page 2 fails. The scans already found do not make a run
// possible.
TEST(OcrDialogState, FailingPageTestEndsTheScan) {
  FakeRecognizer recognizer;
  Dialog d(5, {0, 1, 2, 3, 4}, recognizer, 2);
  EXPECT_EQ(d.state.errorText(), "Pagina's bekijken mislukt: pagina kapot");
  EXPECT_FALSE(d.state.scanned());
  EXPECT_FALSE(d.state.canRun());
}

// The text names the page being worked on, one more than doneCount: 0 done shows page 1, 1 done
// shows page 2. With 3 done it stays at 3. The finished signal carries the total number of words,
// 5 + 0 + 7 = 12.
TEST(OcrDialogState, ProgressCountsPagesAndStaysAtTheLast) {
  FakeRecognizer recognizer;
  Dialog d(3, {0, 1, 2}, recognizer);
  QSignalSpy finished(&d.state, &OcrDialogState::finished);
  d.state.run();
  EXPECT_TRUE(d.state.running());
  EXPECT_EQ(d.state.progressText(), "Pagina 1 van 3");
  EXPECT_DOUBLE_EQ(d.state.progress(), 0.0);
  recognizer.finish(0, 5);
  spinUntil([&] { return d.state.doneCount() == 1; });
  EXPECT_EQ(d.state.progressText(), "Pagina 2 van 3");
  // A page without any words still counts as done.
  recognizer.finish(1, 0);
  spinUntil([&] { return d.state.doneCount() == 2; });
  recognizer.finish(2, 7);
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(d.state.doneCount(), 3);
  EXPECT_EQ(d.state.progressText(), "Pagina 3 van 3") << "clamped to the number of pages";
  EXPECT_EQ(finished.at(0).at(0).toInt(), 12);
  EXPECT_TRUE(d.session.session->isChanged());
}

TEST(OcrDialogState, StopDuringPageTwoOfFive) {
  FakeRecognizer recognizer;
  Dialog d(5, {0, 1, 2, 3, 4}, recognizer);
  QSignalSpy finished(&d.state, &OcrDialogState::finished);
  d.state.run();
  recognizer.finish(0, 10);
  // Waits until page 1 is asked for, so that the stop request falls during that page and its
  // promise exists to be finished.
  ASSERT_TRUE(spinUntil([&] { return recognizer.asked.size() == 2; }));
  d.state.requestStop();
  EXPECT_EQ(d.state.progressText(), "Stoppen na deze pagina…");
  recognizer.finish(1, 4);
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
  // The page in progress is completed and its words count: 10 + 4.
  EXPECT_EQ(finished.at(0).at(0).toInt(), 14);
  EXPECT_EQ(recognizer.asked, (QList<int>{0, 1})) << "pages 3 to 5 untouched";
}

TEST(OcrDialogState, FailingPageThenANewRun) {
  FakeRecognizer recognizer;
  Dialog d(3, {0, 1, 2}, recognizer);
  QSignalSpy finished(&d.state, &OcrDialogState::finished);
  d.state.run();
  recognizer.finish(0, 3);
  ASSERT_TRUE(spinUntil([&] { return recognizer.asked.size() == 2; }));
  // Still set when the page fails, so the next run has to clear it.
  d.state.requestStop();
  recognizer.fail(1, QStringLiteral("PDF-fout: kapot"));
  ASSERT_TRUE(spinUntil([&] { return !d.state.running(); }));
  EXPECT_EQ(d.state.errorText(), "Tekst herkennen mislukt: PDF-fout: kapot");
  EXPECT_TRUE(d.session.session->isChanged()) << "page 1's words stay";
  EXPECT_EQ(finished.count(), 0);

  // The earlier stop request does not end the new run before its first page.
  d.state.run();
  EXPECT_TRUE(d.state.errorText().isEmpty());
  EXPECT_FALSE(d.state.stopRequested());
  // Two requests from the failed run plus one from the new run, which starts again at page 0.
  ASSERT_TRUE(spinUntil([&] { return recognizer.asked.size() == 3; }));
  EXPECT_EQ(recognizer.asked.last(), 0);
}

// The page tests do not touch the session, so the scan succeeds despite the lock; the error comes
// from recognizeText, before it calls the recogniser. Built without Dialog because the lock must
// be in the recipe before the session is made.
TEST(OcrDialogState, LockedDocumentEndsTheRunBeforeTheFirstPage) {
  FakeRecognizer recognizer;
  folvane::test::FakeDocumentRecipe r = Dialog::recipeOf(2);
  r.lock = PdfLock::sealed;
  SessionOn session(r);
  OcrDialogState state(
      2, [](int) { return succeeded(true); }, recognizer.fn(),
      [s = session.session.get()](const QList<int>& p, PageRecognizer rec, std::function<bool()> stop,
                                  std::function<void(int)> progress) {
        return s->recognizeText(p, std::move(rec), std::move(stop), std::move(progress));
      });
  state.scan();
  ASSERT_TRUE(spinUntil([&] { return state.scanned(); }));
  state.run();
  ASSERT_TRUE(spinUntil([&] { return !state.running(); }));
  EXPECT_TRUE(state.errorText().startsWith("Tekst herkennen mislukt: ")) << state.errorText().toStdString();
  EXPECT_TRUE(recognizer.asked.isEmpty());
}

TEST(OcrDialogState, CancelClosesWithoutAResult) {
  FakeRecognizer recognizer;
  Dialog d(2, {0}, recognizer);
  QSignalSpy cancelled(&d.state, &OcrDialogState::cancelled);
  d.state.cancel();
  EXPECT_EQ(cancelled.count(), 1);
  // Page 0 is a scan, so without the cancel this call would ask for it at once; no waiting is
  // needed before the check.
  d.state.run();
  EXPECT_TRUE(recognizer.asked.isEmpty()) << "a closed dialog starts nothing";
}

}  // namespace
}  // namespace folvane::app::test
