// In-place edits, undo, the search for replaced text, comments, metadata,
// page order, text recognition and printing on the stand-in core.
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/document_locked.h"
#include "core/edit_session/session_errors.h"
#include "edit_session_saving/fake_engine.h"
#include "edit_session_saving/placements_fixture.h"
#include "folvane/bridge/wire_codec.h"
#include "support/await.h"

namespace folvane::app::test {
namespace {

// Waits for the future and gives its failure as text; an empty string means it succeeded, which is
// why the tests compare with QString().
template <class T>
QString failureOfFuture(const QFuture<T>& future) {
  EXPECT_TRUE(awaitFinished(future));
  const std::exception_ptr failure = failureOf(future);
  return failure ? failureText(failure) : QString();
}

// Only the index, the text and the rectangle vary, since the search for replaced text goes by
// these; the font fields are the same for each item. The rectangle is in fractions of the page and
// is narrowed to float for the core's type.
PdfTextItem textItem(quint32 index, const char* text, QRectF rect) {
  PdfTextItem item;
  item.index = index;
  item.text = text;
  item.rect = PdfNormRect{float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height())};
  item.fontKey = "F1";
  item.baseFont = "Helvetica";
  item.family = "Helvetica";
  item.size = 12;
  item.color = 0xFF000000;
  return item;
}

// The objects a removal (41) or an edit (19) was sent for.
std::vector<std::uint32_t> objectsOf(int id) {
  // The reader goes through the message in order, so the document handle and the second number
  // have to be read before the list of objects that follows them.
  const Bytes& m = FakeEngine::lastMessage(id);
  bridge::WireReader r(m.data(), m.size());
  r.scalar<std::uint32_t>();
  r.scalar<std::uint32_t>();
  return bridge::Wire<bridge::List<std::uint32_t>>::read(r);
}

// A box that replaced the block of objects 3 and 4 ("Oude", "tekst") in the
// area (0.1, 0.1)-(0.4, 0.14).
std::shared_ptr<TextPlacement> replacingBox() {
  // The ids and texts run in parallel, object 3 with "Oude" and object 4 with "tekst", while the
  // lines hold the same words joined as they read on the page. The box's rectangle is the area
  // widened by 0.002 on each side: 0.1 becomes 0.098 and the width 0.3 becomes 0.304.
  auto box = textBox(0, QStringLiteral("Nieuwe tekst"));
  ReplacedText r;
  r.objectIds = {3, 4};
  r.texts = {QStringLiteral("Oude"), QStringLiteral("tekst")};
  r.lines = {QStringLiteral("Oude tekst")};
  r.rect = QRectF(0.098, 0.098, 0.304, 0.044);
  r.area = QRectF(0.1, 0.1, 0.3, 0.04);
  box->replaces = r;
  return box;
}

// Saving a box that replaces text first looks up the old objects among the items the engine
// reports for call 61, then removes them with call 41. A recorded index counts while it still
// holds its text; otherwise the text has to occur exactly once inside the area. In the second case
// "tekst" is both object 0, outside, and object 6, inside, so 5 and 6 are removed.
TEST(ReplacedText, FoundAgainOnlyInsideItsArea) {
  // Both inner rectangles fit the area, which runs from 0.1 to 0.4 across and from 0.1 to 0.14
  // down: they span 0.12 to 0.22 and 0.25 to 0.35. The outer one starts at 0.5, 0.9.
  const QRectF inside(0.12, 0.1, 0.1, 0.03);
  const QRectF inside2(0.25, 0.1, 0.1, 0.03);
  const QRectF outside(0.5, 0.9, 0.02, 0.02);
  struct Case {
    const char* name;
    QList<PdfTextItem> items;
    std::optional<std::vector<std::uint32_t>> removed;  // none: saving fails
  } cases[] = {
      {"indices still hold their texts", {textItem(3, "Oude", inside), textItem(4, "tekst", inside2)},
       std::vector<std::uint32_t>{3, 4}},
      {"renumbered, found by text inside the area",
       {textItem(0, "tekst", outside), textItem(5, "Oude", inside), textItem(6, "tekst", inside2)},
       std::vector<std::uint32_t>{5, 6}},
      {"a page number equal to a recorded text outside stays",
       {textItem(1, "Oude", outside), textItem(7, "Oude", inside), textItem(8, "tekst", inside2)},
       std::vector<std::uint32_t>{7, 8}},
      {"two candidates inside for one entry fail",
       {textItem(7, "Oude", inside), textItem(8, "Oude", inside2), textItem(9, "tekst", inside2)}, std::nullopt},
      {"a text gone fails", {textItem(7, "Oude", inside), textItem(1, "tekst", outside)}, std::nullopt},
  };
  for (const Case& c : cases) {
    SavingSession s;
    const QList<PdfTextItem> items = c.items;
    s.engine.handlers[61] = [items](const Bytes&) { return okFrame(bridge::List<PdfTextItem>(items.begin(), items.end())); };
    EditSessionProbe::placements(*s.session).append(replacingBox());
    auto saved = s.session->save();
    if (c.removed) {
      EXPECT_EQ(failureOfFuture(saved), QString()) << c.name;
      EXPECT_EQ(objectsOf(41), *c.removed) << c.name;
      EXPECT_TRUE(s.session->placements().isEmpty()) << c.name;
    } else {
      EXPECT_EQ(failureOfFuture(saved), QStringLiteral("de oorspronkelijke tekst is niet meer gevonden")) << c.name;
      // The search fails before any write, so neither the removal nor the new text is sent. Had
      // the text gone in first, the page would show old and new together.
      EXPECT_EQ(FakeEngine::count(41), 0) << c.name;
      EXPECT_EQ(FakeEngine::count(12), 0) << c.name;
      EXPECT_EQ(s.session->placements().size(), 1) << c.name;
    }
  }
}

// Both lists need at least one entry, because the block's first item takes its index and text from
// their front. That item is built before the lists are moved into the block, as they may be empty
// afterwards.
PdfTextBlock blockOf(std::vector<std::uint32_t> objects, std::vector<std::string> lines) {
  PdfTextBlock block;
  block.first = textItem(objects.front(), lines.front().c_str(), QRectF(0.1, 0.1, 0.3, 0.03));
  block.objects = std::move(objects);
  block.lines = std::move(lines);
  return block;
}

// The page's blocks read before an edit: `block` alone.
void answerBlocks(SavingSession& s, const PdfTextBlock& block) {
  // The handler holds its own copy of the block, so a temporary can be passed, and it gives the
  // same answer for whatever page is asked.
  s.engine.handlers[60] = [block](const Bytes&) { return okFrame(bridge::List<PdfTextBlock>{block}); };
}

// The objects are those the page holds after the edit, which may differ from the ones edited: an
// edit of object 2 can answer 9, and an undo then has to address 9. The previous layout has one
// left edge and one baseline, fitting a block of a single line.
PdfBlockEditResult editResult(std::vector<std::uint32_t> objects, std::vector<std::string> lines) {
  PdfBlockEditResult r;
  r.objects = std::move(objects);
  r.lines = std::move(lines);
  r.previous.lefts = {72};
  r.previous.baselines = {700};
  r.previous.lineHeight = 14;
  return r;
}

// The engine reports missing glyphs as a failure text with a prefix and the font's name, and the
// session turns that into a typed exception. The message shows the family, Garamond, while the
// base font keeps its subset tag and the bold flag comes from the block.
TEST(EditText, MissingGlyphsBecomeMissingFontAndChangeNothing) {
  SavingSession s;
  s.engine.handlers[19] = [](const Bytes&) { return failFrame("MISSING_GLYPHS:ABCDEF+Garamond"); };
  PdfTextBlock block = blockOf({2}, {"Oud"});
  block.first.baseFont = "ABCDEF+Garamond";
  block.first.family = "Garamond";
  block.first.bold = true;
  answerBlocks(s, block);
  auto edited = s.session->editText(0, block, QStringLiteral("Ωmega"));
  ASSERT_TRUE(awaitFinished(edited));
  // Stays false when another type of exception arrives, so the test fails on the wrong type
  // instead of passing unnoticed.
  bool missing = false;
  try {
    std::rethrow_exception(failureOf(edited));
  } catch (const MissingFontException& e) {
    missing = true;
    EXPECT_EQ(e.text(), QStringLiteral("Lettertype Garamond mist tekens"));
    EXPECT_EQ(e.baseFont(), QStringLiteral("ABCDEF+Garamond"));
    EXPECT_TRUE(e.bold());
  } catch (...) {
  }
  EXPECT_TRUE(missing);
  EXPECT_FALSE(s.session->dirty());
  EXPECT_TRUE(s.session->textChanges().isEmpty());
}

// The three steps live in three separate lists, so undo has to compare their times to find the
// newest. The times are set by hand, one second apart (mark, edit, check mark), because steps made
// within the same clock tick would have no certain order.
TEST(Undo, NewestFirstAcrossMarksEditsAndPlacements) {
  SavingSession s;
  s.engine.handlers[19] = [](const Bytes&) { return okFrame(editResult({9}, {"Nieuw"})); };
  // The revert looks its text up on the page first, so the engine has to report object 9 with the
  // edited text.
  s.engine.handlers[61] = [](const Bytes&) {
    return okFrame(bridge::List<PdfTextItem>{textItem(9, "Nieuw", QRectF(0.1, 0.1, 0.2, 0.03))});
  };
  const QDateTime t0 = QDateTime::currentDateTime();
  EditSessionProbe::redactions(*s.session).append(RedactionMark(QStringLiteral("r900"), t0.addSecs(1), 0, QRectF(0.5, 0.5, 0.1, 0.1)));
  answerBlocks(s, blockOf({2}, {"Oud"}));
  auto edited = s.session->editText(0, blockOf({2}, {"Oud"}), QStringLiteral("Nieuw"));
  ASSERT_TRUE(awaitFinished(edited));
  EditSessionProbe::textChanges(*s.session).last().at = t0.addSecs(2);
  auto box = checkMarkAt(0);
  box->createdAt = t0.addSecs(3);
  EditSessionProbe::placements(*s.session).append(box);

  ASSERT_TRUE(awaitFinished(s.session->undo()));
  EXPECT_TRUE(s.session->placements().isEmpty());
  EXPECT_EQ(s.session->textChanges().size(), 1);
  ASSERT_TRUE(awaitFinished(s.session->undo()));
  EXPECT_TRUE(s.session->textChanges().isEmpty());
  // Call 19 serves both the edit and its revert. The last one names object 9, which the edit
  // produced, and not the original 2, so this message is the revert.
  EXPECT_EQ(objectsOf(19), (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(s.session->redactions().size(), 1);
  ASSERT_TRUE(awaitFinished(s.session->undo()));
  EXPECT_TRUE(s.session->redactions().isEmpty());
}

// The objects of the edit cannot be found any more: the undo fails with the
// Dutch notice the viewer shows, changes nothing, and keeps its step, so
// that it can be tried again (or the document saved as it is).
TEST(Undo, AFailedRevertFailsVisiblyAndKeepsItsStep) {
  SavingSession s;
  s.engine.handlers[19] = [](const Bytes&) { return okFrame(editResult({9}, {"Nieuw"})); };
  // The edit's text appears twice in its area: which one is ambiguous.
  s.engine.handlers[61] = [](const Bytes&) {
    return okFrame(bridge::List<PdfTextItem>{textItem(4, "Nieuw", QRectF(0.1, 0.1, 0.2, 0.03)),
                                             textItem(5, "Nieuw", QRectF(0.15, 0.1, 0.2, 0.03))});
  };
  answerBlocks(s, blockOf({2}, {"Oud"}));
  auto edited = s.session->editText(0, blockOf({2}, {"Oud"}), QStringLiteral("Nieuw"));
  ASSERT_TRUE(awaitFinished(edited));
  // The edit recorded object 9, which the page no longer reports, so the search falls back on the
  // text within this area. It runs from 0.1 to 0.3 across, and objects 4 and 5 both lie over it,
  // starting at 0.1 and 0.15.
  auto& change = EditSessionProbe::textChanges(*s.session).last();
  change.area = QRectF(0.1, 0.1, 0.2, 0.03);
  // Counted after the edit itself: an equal count later shows that the failed undo sent nothing,
  // and one more that the repeated undo sent a single revert.
  const int editsBefore = FakeEngine::count(19);
  auto undone = s.session->undo();
  EXPECT_EQ(failureOfFuture(undone), QStringLiteral("Tekst terugzetten mislukt: tekstobjecten niet meer gevonden"));
  EXPECT_EQ(FakeEngine::count(19), editsBefore);
  ASSERT_EQ(s.session->textChanges().size(), 1);
  EXPECT_EQ(s.session->textChanges().first().oldText, QStringLiteral("Oud"));
  EXPECT_TRUE(s.session->dirty());

  // Once the edit's text is found again, the same step is undone.
  s.engine.handlers[61] = [](const Bytes&) {
    return okFrame(bridge::List<PdfTextItem>{textItem(9, "Nieuw", QRectF(0.1, 0.1, 0.2, 0.03))});
  };
  auto again = s.session->undo();
  EXPECT_EQ(failureOfFuture(again), QString());
  EXPECT_EQ(FakeEngine::count(19), editsBefore + 1);
  EXPECT_TRUE(s.session->textChanges().isEmpty());
}

// Blank text, a text equal to the old one once trimmed, and a blank reply all finish without
// failure, yet send nothing and leave the session clean. They come first because the check for no
// calls at all would not hold after a real change.
TEST(Comments, EdgeCasesOfChangingComments) {
  SavingSession s;
  PdfComment record;
  record.index = 2;
  record.text = "Eerste";
  record.name = std::string("nm-1");
  // The engine's answer decides the new comment's identity: page 0 and index 2 in the record give
  // the key "0:2".
  s.engine.handlers[7] = [record](const Bytes&) { return okFrame(record); };
  const DocComment comment = DocComment::fromCore(0, record);

  auto blank = s.session->addComment(0, QPointF(0.1, 0.1), QStringLiteral("   "));
  ASSERT_TRUE(awaitFinished(blank));
  EXPECT_FALSE(blank.result().has_value());
  auto same = s.session->setCommentText(comment, QStringLiteral("  Eerste "));
  ASSERT_TRUE(awaitFinished(same));
  auto emptyReply = s.session->replyToComment(comment, QStringLiteral(" "));
  ASSERT_TRUE(awaitFinished(emptyReply));
  EXPECT_TRUE(s.calls().empty());
  EXPECT_FALSE(s.session->dirty());

  // Taken after the calls that change nothing, so the later comparison expects exactly one step
  // for the one comment added.
  const int revision = s.session->commentsRevision();
  auto added = s.session->addComment(0, QPointF(0.1, 0.1), QStringLiteral("  Nieuw  "));
  ASSERT_TRUE(awaitFinished(added));
  ASSERT_TRUE(added.result().has_value());
  EXPECT_EQ(added.result()->key(), QStringLiteral("0:2"));
  EXPECT_TRUE(s.session->dirty());
  EXPECT_EQ(s.session->commentsRevision(), revision + 1);

  struct Resolve {
    bool resolved;
    const char* state;
  } states[] = {{true, "Completed"}, {false, "None"}};
  // Resolving and reopening both send call 44 on the comment's index 2 with an empty text and
  // differ in the state word alone; reopening sends "None" instead of leaving the state out. The
  // reads without a check only step over values to reach it.
  for (const Resolve& r : states) {
    ASSERT_TRUE(awaitFinished(s.session->setCommentResolved(comment, r.resolved)));
    const Bytes& m = FakeEngine::lastMessage(44);
    bridge::WireReader reader(m.data(), m.size());
    reader.scalar<std::uint32_t>();
    reader.scalar<std::uint32_t>();
    EXPECT_EQ(reader.scalar<std::uint32_t>(), 2u);
    EXPECT_EQ(reader.string(), "");
    bridge::Wire<bridge::Opt<std::string>>::read(reader);
    EXPECT_EQ(bridge::Wire<bridge::Opt<std::string>>::read(reader), std::optional<std::string>(r.state));
  }
}

// A failed read gives the caller an empty list and no failure. It must not be remembered as a page
// without comments, or the real ones would stay hidden, so the next request asks the engine again.
TEST(Comments, AFailedReadIsNotCachedAndAnswersNothing) {
  SavingSession s;
  int reads = 0;
  s.engine.handlers[27] = [&reads](const Bytes&) {
    ++reads;
    return reads == 1 ? failFrame("PDF-fout: kapot") : okFrame(bridge::List<PdfComment>{PdfComment{}});
  };
  auto first = s.session->comments(0);
  ASSERT_TRUE(awaitFinished(first));
  EXPECT_TRUE(first.result().isEmpty());
  EXPECT_FALSE(s.session->hasComments(0));
  // Both requests are made before either is awaited and share one read. With the failed one that
  // makes two reads; separate reads would make three.
  auto second = s.session->comments(0);
  auto shared = s.session->comments(0);
  ASSERT_TRUE(awaitFinished(shared));
  EXPECT_EQ(shared.result().size(), 1);
  EXPECT_EQ(reads, 2);
}

// The asynchronous edits return a future that fails with the notice, while addText throws at once,
// so callers need to handle both. No call reaches the engine in either form.
TEST(Document, EditsAreRefusedOnALockedDocument) {
  FakeDocumentRecipe recipe;
  recipe.lock = PdfLock::signOnly;
  SavingSession s(recipe);
  const QString text = QStringLiteral("Dit document is vergrendeld: je kunt alleen nog een handtekening zetten.");
  EXPECT_EQ(failureOfFuture(s.session->setMetadata(PdfMetadataEdit{})), text);
  EXPECT_EQ(failureOfFuture(s.session->reorderPages({0})), text);
  EXPECT_EQ(failureOfFuture(s.session->addComment(0, QPointF(0.1, 0.1), QStringLiteral("x"))), text);
  // Recognition would succeed on the page and is never cancelled here, so the lock is the only
  // thing that can stop it.
  EXPECT_EQ(failureOfFuture(s.session->recognizeText({0}, [](int) { return succeeded(1); }, [] { return false; },
                                                     [](int) {})),
            text);
  EXPECT_THROW(s.session->addText(0, QPointF(0.5, 0.5)), DocumentLockedException);
  EXPECT_TRUE(s.calls().empty());
}

// An order has to name each page: two entries for three pages are refused, and the order that
// changes nothing sends no call and leaves the session clean. A real reorder must also renumber
// the items, marks and undo records, or they would land on the wrong page.
TEST(Document, ReorderRemapsPendingWorkAndUndoRecords) {
  FakeDocumentRecipe recipe;
  // The sizes all differ, so the first size after the reorder tells which page moved there.
  recipe.pages = {QSizeF(595, 842), QSizeF(842, 595), QSizeF(300, 300)};
  SavingSession s(recipe);
  EXPECT_EQ(failureOfFuture(s.session->reorderPages({1, 0})), QStringLiteral("volgorde past niet bij het document"));
  ASSERT_TRUE(awaitFinished(s.session->reorderPages({0, 1, 2})));
  EXPECT_TRUE(s.calls().empty());
  EXPECT_FALSE(s.session->dirty());

  EditSessionProbe::placements(*s.session).append(textBox(0, QStringLiteral("Vak")));
  EditSessionProbe::redactions(*s.session).append(RedactionMark(2, QRectF(0.1, 0.1, 0.1, 0.1)));
  TextChange change;
  change.page = 1;
  EditSessionProbe::textChanges(*s.session).append(change);
  // Swaps pages 0 and 1 and keeps 2: the box goes from 0 to 1, the text change from 1 to 0, and
  // the mark stays on 2.
  ASSERT_EQ(failureOfFuture(s.session->reorderPages({1, 0, 2})), QString());
  EXPECT_EQ(s.session->placements().first()->page, 1);
  EXPECT_EQ(s.session->textChanges().first().page, 0);
  EXPECT_EQ(s.session->redactions().first().page, 2);
  EXPECT_EQ(s.doc->pageSizes().first(), QSizeF(842, 595));
  EXPECT_TRUE(s.session->isChanged());
}

// The file was already being written when the metadata changed, so it may lack that change.
// Finishing the save must therefore not mark the session clean, or closing it could lose the
// metadata.
TEST(Document, ACommitDuringASaveKeepsTheSessionDirty) {
  SavingSession s;
  s.engine.handlers[49] = [](const Bytes&) { return std::optional<Bytes>(); };  // the file write waits
  auto saved = s.session->save();
  // The write has to reach the engine before the metadata is set; otherwise the change would not
  // fall within the save.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !s.engine.waiting.empty(); }));
  s.engine.handlers[54] = [](const Bytes&) { return okFrame(PdfMetadata{}); };
  auto meta = s.session->setMetadata(PdfMetadataEdit{});
  EXPECT_EQ(failureOfFuture(meta), QString());
  ASSERT_TRUE(s.engine.answerWaiting(okFrame()));
  EXPECT_EQ(failureOfFuture(saved), QString());
  EXPECT_TRUE(s.session->dirty());
}

// Cancelling is no failure: the future still gives the words found so far, and the session counts
// as changed because that work stays in the document.
TEST(Document, CancelledRecognitionCountsTheWordsOfThePagesDone) {
  FakeDocumentRecipe recipe;
  recipe.pages = QList<QSizeF>(5, QSizeF(595, 842));
  SavingSession s(recipe);
  QList<int> progress;
  QList<int> asked;
  auto counted = s.session->recognizeText(
      {0, 1, 2, 3, 4},
      [&asked](int page) {
        asked.append(page);
        return succeeded(page == 0 ? 7 : 0);
      },
      [&asked] { return asked.size() >= 2; }, [&progress](int done) { progress.append(done); });
  ASSERT_TRUE(awaitFinished(counted));
  EXPECT_EQ(counted.result(), 7);
  EXPECT_EQ(asked, (QList<int>{0, 1}));
  EXPECT_EQ(progress, (QList<int>{1, 2}));
  EXPECT_TRUE(s.session->isChanged());
}

// The pending check mark makes the session print a copy: its bytes are saved (47), opened (33),
// given the mark (10) and sent to print (37). The closing call 15 has to follow a failed print
// too, or the copy would stay open in the engine, and the mark stays pending in the session.
TEST(Print, TheSnapshotIsReleasedWhenPrintingFails) {
  SavingSession s;
  PdfDocumentInfo copy;
  copy.handle = 44;
  copy.pageCount = 1;
  copy.pages.push_back({595, 842});
  s.engine.handlers[33] = [copy](const Bytes&) { return okFrame(copy); };
  s.engine.handlers[37] = [](const Bytes&) { return failFrame("Afdrukken mislukt: printer weg"); };
  EditSessionProbe::placements(*s.session).append(checkMarkAt(0));
  auto printed = s.session->printDocument();
  EXPECT_EQ(failureOfFuture(printed), QStringLiteral("Afdrukken mislukt: printer weg"));
  EXPECT_EQ(s.calls(), (std::vector<int>{47, 33, 10, 37, 15}));
  EXPECT_EQ(s.session->placements().size(), 1);
}

}  // namespace
}  // namespace folvane::app::test
