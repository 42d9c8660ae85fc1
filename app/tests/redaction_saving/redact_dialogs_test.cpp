// The search-and-mark dialog's state, the bar's and the confirmation's
// texts, and the save flow with pending marks on the stand-in core: the
// question's answers, and a redaction the core refuses.
#include <gtest/gtest.h>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/redaction/redact_save_question.h"
#include "core/redaction/redact_search_state.h"
#include "core/redaction/redact_texts.h"
#include "edit_session_saving/fake_engine.h"
#include "folvane/bridge/wire_codec.h"
#include "support/await.h"

namespace folvane::app::test {
namespace {

using Hits = RedactSearchState::Hits;

struct DialogOn {
  SavingSession s;
  RedactSearchState state;
  int finds = 0;
  QString lastQuery;
  bool lastWhole = false;
  std::shared_ptr<QPromise<RedactionMark::Found>> answer;
  int closes = 0;

  explicit DialogOn(const FakeDocumentRecipe& recipe = pages(3)) : s(recipe) {
    state.setSession(s.session.get());
    state.setFind([this](quint32, const QString& q, bool whole) {
      ++finds;
      lastQuery = q;
      lastWhole = whole;
      answer = std::make_shared<QPromise<RedactionMark::Found>>();
      answer->start();
      return answer->future();
    });
    QObject::connect(&state, &RedactSearchState::closeRequested, [this] { ++closes; });
  }
  static FakeDocumentRecipe pages(int n) {
    FakeDocumentRecipe r;
    r.pages = QList<QSizeF>(n, QSizeF(595, 842));
    return r;
  }
  // Every box its own match.
  void reply(const Hits& hits) {
    answer->addResult(RedactionMark::Found{hits, static_cast<int>(hits.size())});
    answer->finish();
    folvane::test::spinUntil([this] { return !state.searching(); });
  }
};

const Hits kThreeOnTwoPages = {{0, QRectF(0.1, 0.1, 0.1, 0.02)},
                               {0, QRectF(0.1, 0.3, 0.1, 0.02)},
                               {2, QRectF(0.4, 0.5, 0.1, 0.02)}};

TEST(RedactSearchDialog, ResultsLabelTheMainButton) {
  struct Case {
    const char* name;
    Hits hits;
    QString line, button;
  };
  const Case cases[] = {
      {"3 hits on 2 pages", kThreeOnTwoPages, "3 keer gevonden op 2 pagina's.", "Alle 3 markeren"},
      {"1 hit", {{1, QRectF(0.1, 0.1, 0.1, 0.02)}}, "1 keer gevonden op 1 pagina.", "Markeren"},
      {"none", {}, "Niet gevonden.", "Zoeken"},
  };
  for (const Case& c : cases) {
    DialogOn d;
    EXPECT_EQ(d.state.mainButton(), QStringLiteral("Zoeken")) << c.name;
    d.state.setQuery(QStringLiteral("  Jansen "));
    d.state.accept();
    EXPECT_TRUE(d.state.searching()) << c.name;
    EXPECT_EQ(d.lastQuery, QStringLiteral("Jansen")) << c.name;
    d.reply(c.hits);
    EXPECT_EQ(d.state.resultLine(), c.line) << c.name;
    EXPECT_EQ(d.state.mainButton(), c.button) << c.name;
  }
}

TEST(RedactSearchDialog, MatchesAreCountedNotBoxes) {
  const QRectF line1(0.6, 0.1, 0.3, 0.02), line2(0.1, 0.13, 0.2, 0.02), other(0.4, 0.5, 0.1, 0.02);
  const QRectF word1(0.10, 0.3, 0.05, 0.02), word2(0.16, 0.3, 0.05, 0.02), word3(0.22, 0.3, 0.05, 0.02);
  struct Case {
    const char* name;
    QList<QRectF> boxes;
    QList<QList<QRectF>> matches;
    int count;
  };
  const Case cases[] = {
      {"a phrase over two lines", {line1, line2}, {{line1.adjusted(0, 0, 0, 0.001), line2}}, 1},
      {"an IBAN drawn as three words", {word1, word2, word3}, {{word1.united(word3)}}, 1},
      {"two matches on one page", {line1, other}, {{line1}, {other}}, 2},
      {"a box the search did not find", {line1, other}, {{line1}}, 2},
      {"no matches at all", {line1, line2}, {}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(occurrencesOnPage(c.boxes, c.matches), c.count) << c.name;

  DialogOn d;
  d.state.setQuery(QStringLiteral("Utrecht. In Utrecht"));
  d.state.search();
  d.answer->addResult(RedactionMark::Found{{{0, line1}, {0, line2}}, 1});
  d.answer->finish();
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !d.state.searching(); }));
  EXPECT_EQ(d.state.resultLine(), QStringLiteral("1 keer gevonden op 1 pagina."));
  EXPECT_EQ(d.state.mainButton(), QStringLiteral("Markeren"));
  EXPECT_EQ(d.state.markAll(), 2);  // both boxes are marked
}

TEST(RedactSearchDialog, ABlankQueryDoesNothingAndTypingClearsTheResults) {
  DialogOn d;
  for (const char* q : {"", "   "}) {
    d.state.setQuery(QString::fromLatin1(q));
    d.state.search();
    EXPECT_FALSE(d.state.searching());
  }
  EXPECT_EQ(d.finds, 0);
  d.state.setQuery(QStringLiteral("Jansen"));
  d.state.search();
  d.reply(kThreeOnTwoPages);
  ASSERT_TRUE(d.state.canMark());
  d.state.setQuery(QStringLiteral("Jansens"));
  EXPECT_FALSE(d.state.hasResults());
  EXPECT_EQ(d.state.mainButton(), QStringLiteral("Zoeken"));
  d.state.search();
  d.reply(kThreeOnTwoPages);
  d.state.setWholeWords(true);
  EXPECT_FALSE(d.state.hasResults());
  d.state.accept();
  EXPECT_TRUE(d.lastWhole);
}

TEST(RedactSearchDialog, AFailedSearchShowsItsErrorAndStaysOpen) {
  DialogOn d;
  d.state.setQuery(QStringLiteral("Jansen"));
  d.state.search();
  d.answer->setException(std::make_exception_ptr(UserError(QStringLiteral("Document is gesloten"))));
  d.answer->finish();
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !d.state.searching(); }));
  EXPECT_EQ(d.state.error(), QStringLiteral("Zoeken mislukt: Document is gesloten"));
  EXPECT_EQ(d.closes, 0);
  EXPECT_FALSE(d.state.hasResults());
}

TEST(RedactSearchDialog, MarkingTakesEveryHitAsFoundAndTwiceAddsNothing) {
  DialogOn d;
  d.state.setQuery(QStringLiteral("Jansen"));
  d.state.search();
  d.reply(kThreeOnTwoPages);
  EXPECT_EQ(d.state.markAll(), 3);
  EXPECT_EQ(d.closes, 1);
  const auto marks = d.s.session->redactions();
  ASSERT_EQ(marks.size(), 3);
  // Not widened: a wider mark would reach the characters beside the word.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(marks[i].page, kThreeOnTwoPages[i].first) << i;
    EXPECT_EQ(marks[i].rect, kThreeOnTwoPages[i].second) << i;
    EXPECT_TRUE(marks[i].fromHit) << i;
  }
  EXPECT_EQ(d.state.markAll(), 0);  // the same hits again
  EXPECT_EQ(d.closes, 2);
  EXPECT_EQ(d.s.session->redactions().size(), 3);
  // Moved or resized, a hit's mark is the user's own area; left where it
  // is, it stays the hit's.
  d.s.session->moveRedaction(marks[0].id, marks[0].rect);
  d.s.session->moveRedaction(marks[1].id, marks[1].rect.adjusted(0, 0, 0.01, 0));
  const auto after = d.s.session->redactions();
  EXPECT_TRUE(after[0].fromHit);
  EXPECT_FALSE(after[1].fromHit);
  EXPECT_TRUE(after[2].fromHit);
}

TEST(RedactSearchDialog, MarkingOnALockedDocumentAddsNothingAndCloses) {
  FakeDocumentRecipe recipe = DialogOn::pages(3);
  recipe.lock = PdfLock::sealed;
  DialogOn d(recipe);
  d.state.setQuery(QStringLiteral("Jansen"));
  d.state.search();
  d.reply(kThreeOnTwoPages);
  EXPECT_EQ(d.state.markAll(), 0);
  EXPECT_EQ(d.closes, 1);
  EXPECT_TRUE(d.s.session->redactions().isEmpty());
}

TEST(RedactSearchDialog, AnAnswerAfterClosingChangesNothing) {
  DialogOn d;
  d.state.setQuery(QStringLiteral("Jansen"));
  d.state.search();
  d.state.closed();
  d.answer->addResult(RedactionMark::Found{kThreeOnTwoPages, 3});
  d.answer->finish();
  folvane::test::settle();
  EXPECT_FALSE(d.state.hasResults());
}

TEST(RedactTexts, BarAndConfirmationTexts) {
  EXPECT_EQ(RedactTexts::badge(1), QStringLiteral("1 gebied gemarkeerd"));
  EXPECT_EQ(RedactTexts::badge(1000), QStringLiteral("1000 gebieden gemarkeerd"));
  EXPECT_EQ(RedactTexts::hint(0),
            QStringLiteral("Sleep over wat weg moet, of klik op tekst · bij opslaan wordt het definitief verwijderd"));
  EXPECT_EQ(RedactTexts::hint(1),
            QStringLiteral("Bij opslaan worden deze gebieden zwart en verdwijnt de inhoud eronder definitief"));
  EXPECT_EQ(RedactTexts::confirmTitle(1), QStringLiteral("1 gebied zwart maken?"));
  EXPECT_EQ(RedactTexts::confirmTitle(4), QStringLiteral("4 gebieden zwart maken?"));
  EXPECT_TRUE(RedactTexts::confirmText(true).contains(QStringLiteral("zoeken.\n\nInvulvelden")));
  // A document without a form is not told its fields will be lost.
  EXPECT_FALSE(RedactTexts::confirmText(false).contains(QStringLiteral("Invulvelden")));
  EXPECT_TRUE(RedactTexts::confirmText(false).contains(QStringLiteral("zoeken.\n\nDe rest van het document blijft")));
}

// The question as the viewer's save and save-as ask it, answered at once.
struct Asked {
  QString title;
  bool allowOverwrite = false;
  int times = 0;
};

std::optional<RedactSaveChoice> ask(RedactSaveQuestion& q, EditSession& s, bool allowOverwrite, int answer,
                                    Asked& asked) {
  auto future = q.confirmRedactionSave(&s, allowOverwrite);
  q.answer(answer);
  EXPECT_TRUE(awaitFinished(future));
  return future.result();
}

TEST(RedactSaveFlow, TheAnswerDecidesHowTheSaveGoesOn) {
  struct Case {
    const char* name;
    bool allowOverwrite;
    int answer;
    std::optional<RedactSaveChoice> choice;
  };
  const Case cases[] = {
      {"cancelled", true, RedactSaveQuestion::Cancel, std::nullopt},
      {"copy", true, RedactSaveQuestion::Copy, RedactSaveChoice::copy},
      {"overwrite", true, RedactSaveQuestion::Overwrite, RedactSaveChoice::overwrite},
      {"overwrite not offered", false, RedactSaveQuestion::Overwrite, std::nullopt},
  };
  for (const Case& c : cases) {
    SavingSession s;
    s.session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.1));
    s.session->addRedaction(0, QRectF(0.5, 0.5, 0.2, 0.1));
    s.session->addRedaction(0, QRectF(0.1, 0.7, 0.2, 0.1));
    s.session->addRedaction(0, QRectF(0.5, 0.8, 0.2, 0.1));
    RedactSaveQuestion q;
    Asked asked;
    QObject::connect(&q, &RedactSaveQuestion::asked, [&](const QString& t, bool o) {
      asked.title = t;
      asked.allowOverwrite = o;
      ++asked.times;
    });
    EXPECT_EQ(ask(q, *s.session, c.allowOverwrite, c.answer, asked), c.choice) << c.name;
    EXPECT_EQ(asked.title, QStringLiteral("4 gebieden zwart maken?")) << c.name;
    EXPECT_EQ(asked.allowOverwrite, c.allowOverwrite) << c.name;
  }
  EXPECT_EQ(saveAfter(std::nullopt), SaveAfterQuestion::stop);
  EXPECT_EQ(saveAfter(RedactSaveChoice::copy), SaveAfterQuestion::saveAsConfirmed);
  EXPECT_EQ(saveAfter(RedactSaveChoice::overwrite), SaveAfterQuestion::save);
  EXPECT_FALSE(saveAsGoesOn(std::nullopt));
  EXPECT_TRUE(saveAsGoesOn(RedactSaveChoice::copy));
}

// The viewer's save with marks, run as its save does: ask, then save, or
// save as without asking again.
struct SaveRun {
  bool saved = false;
  bool savedAs = false;
  int questions = 0;
  std::optional<QString> failure;
};

// `written`: the file dialog after a save as is answered (else cancelled).
SaveRun saveWithMarks(SavingSession& s, int answer, bool written = true) {
  SaveRun run;
  RedactSaveQuestion q;
  QObject::connect(&q, &RedactSaveQuestion::asked, [&] { ++run.questions; });
  auto choice = q.confirmRedactionSave(s.session.get(), true);
  q.answer(answer);
  EXPECT_TRUE(awaitFinished(choice));
  switch (saveAfter(choice.result())) {
    case SaveAfterQuestion::stop:
      return run;
    case SaveAfterQuestion::saveAsConfirmed: {
      // Save as, already confirmed: no second question.
      auto bytes = s.session->saveBytes();
      EXPECT_TRUE(awaitFinished(bytes));
      if (auto f = failureOf(bytes)) run.failure = failureText(f);
      if (run.failure || !written) return run;
      auto adopted = s.session->savedAs(QStringLiteral("/tmp/kopie.pdf"));
      EXPECT_TRUE(awaitFinished(adopted));
      if (auto f = failureOf(adopted)) run.failure = failureText(f);
      run.savedAs = !run.failure;
      return run;
    }
    case SaveAfterQuestion::save: {
      auto saved = s.session->save();
      EXPECT_TRUE(awaitFinished(saved));
      if (auto f = failureOf(saved)) run.failure = failureText(f);
      run.saved = !run.failure;
      return run;
    }
  }
  return run;
}

// For a copy the marks go into a scratch copy first (47 the bytes, 33 the
// copy, 39 its redaction, 48 its bytes, 15 closing it); only once the file
// is written does the open document take them (39) and its title (24).
// Overwriting the original, with nothing left to ask, redacts the open
// document once (39) and writes its file (49).
TEST(RedactSaveFlow, NoAnswerSavesNothingCopySavesAsOverwriteSaves) {
  struct Case {
    const char* name;
    int answer;
    bool written;
    std::vector<int> calls;  // the core calls after the question
    bool saved, savedAs, marksLeft;
  };
  const Case cases[] = {
      {"no answer", RedactSaveQuestion::Cancel, true, {}, false, false, true},
      {"copy", RedactSaveQuestion::Copy, true, {47, 33, 39, 48, 15, 39, 24}, false, true, false},
      {"copy, file dialog cancelled", RedactSaveQuestion::Copy, false, {47, 33, 39, 48, 15}, false, false, true},
      {"overwrite", RedactSaveQuestion::Overwrite, true, {39, 49, 24}, true, false, false},
  };
  for (const Case& c : cases) {
    SavingSession s;
    answerCopy(s.engine);
    s.session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.1));
    const SaveRun run = saveWithMarks(s, c.answer, c.written);
    EXPECT_EQ(run.questions, 1) << c.name;
    EXPECT_EQ(s.calls(), c.calls) << c.name;
    EXPECT_EQ(run.saved, c.saved) << c.name;
    EXPECT_EQ(run.savedAs, c.savedAs) << c.name;
    EXPECT_EQ(s.session->hasRedactions(), c.marksLeft) << c.name;
    EXPECT_EQ(s.session->dirty(), c.marksLeft) << c.name;
  }
}

TEST(RedactSaveFlow, ARefusedRedactionKeepsTheMarksAndWritesNothing) {
  SavingSession s;
  answerCopy(s.engine);
  s.engine.handlers[39] = [](const Bytes&) { return failFrame("Pagina 1 kon niet zwart gemaakt worden"); };
  s.session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.1));
  const SaveRun run = saveWithMarks(s, RedactSaveQuestion::Overwrite);
  EXPECT_FALSE(run.saved);
  ASSERT_TRUE(run.failure);
  EXPECT_EQ(*run.failure, QStringLiteral("Pagina 1 kon niet zwart gemaakt worden"));
  // The file is not written; the open document is read back from it.
  EXPECT_EQ(s.calls(), (std::vector<int>{39, 34, 28, 58, 15}));
  EXPECT_EQ(s.doc->handle(), kReadBack);
  EXPECT_EQ(s.session->redactions().size(), 1);
  EXPECT_TRUE(s.session->dirty());
}

TEST(RedactSaveFlow, ASecondQuestionWhileOneIsOpenIsCancelled) {
  SavingSession s;
  s.session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.1));
  RedactSaveQuestion q;
  auto first = q.confirmRedactionSave(s.session.get(), true);
  auto second = q.confirmRedactionSave(s.session.get(), true);
  ASSERT_TRUE(awaitFinished(second));
  EXPECT_EQ(second.result(), std::nullopt);
  EXPECT_FALSE(first.isFinished());
  q.answer(RedactSaveQuestion::Copy);
  ASSERT_TRUE(awaitFinished(first));
  EXPECT_EQ(first.result(), RedactSaveChoice::copy);
}

}  // namespace
}  // namespace folvane::app::test
