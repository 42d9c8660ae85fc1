// The merge, page order and settings dialogs on the real core, opened over
// a window of the program's QML module as the viewer opens them. Merged and
// reordered documents are saved and read back with qpdf, pdfinfo and
// pdftotext.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

#include "bridge/api/compress.h"
#include "bridge/api/edit.h"
#include "bridge/api/pdf.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/files/raw_file_names.h"
#include "core/edit_session/edit_session.h"
#include "core/merge/first_page_thumb.h"
#include "core/merge/merge_dialog_state.h"
#include "core/pages/reorder_pages_state.h"
#include "core/shell/app_icon_settings.h"
#include "edit_session_saving/placements_fixture.h"
#include "support/await.h"
#include "support/raw_named_files.h"
#include "support/real_core.h"
#include "tool_dialogs_core/dialog_host.h"
#include "tool_dialogs_core/opened_document.h"
#include "tool_dialogs_core/tool_fixtures.h"

namespace folvane::test {
namespace {

using app::EditSession;
using app::MergeDialogState;
using app::PdfDocument;

// Rendering page 0 at 8 by 8 pixels is the probe: a failure in the future counts as closed. The
// core closes documents on its own thread, so a test that expects a close repeats this inside
// spinUntil.
bool isOpenInCore(quint32 handle) {
  auto count = app::api::pdfRenderPage(handle, 0, 8, 8);
  waitFor(count, kEngineTimeoutMs);
  return !folvane::test::failureOf(count);
}

// Sets the text only; the rest of the recipe keeps its defaults.
PdfRecipe recipeOf(const std::string& text) {
  PdfRecipe recipe;
  recipe.text = text;
  return recipe;
}

// The words pdftotext reads from a saved file, pages joined.
QString wordsOf(const QString& path) { return runProgram("pdftotext", {path, "-"}).simplified(); }

class MergeAndPages : public OpenedDocumentTest {
 protected:
  // Waits through ui.dialog() until the popup is open, then takes the state from its mergeState
  // property. The result is null when there is no dialog or the property holds another type, so
  // callers assert it first.
  MergeDialogState* stateOf(const DialogHost& ui) {
    QObject* dialog = ui.dialog("mergeDialog");
    return dialog ? qobject_cast<MergeDialogState*>(dialog->property("mergeState").value<QObject*>()) : nullptr;
  }
};

TEST_F(MergeAndPages, TwoPdfsAndAPictureDroppedMergeInDropOrderAndSaveChecked) {
  // The upper-case extensions of this file and of BRAVO.PDF check that case does not matter when
  // files are accepted and when the merged name is made.
  open("Rapport.PDF", textPdf("Rapport", 2));
  // Puts a text box on the first page as a pending change in the session. The merge has to include
  // it although the document was not saved.
  app::EditSessionProbe::placements(*session_).append(app::test::textBox(0, "Nog niet opgeslagen"));
  const QString alfa = write("alfa.pdf", textPdf("Alfa", 1));
  const QString bravo = write("BRAVO.PDF", textPdf("Bravo", 3));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString png = dir_.filePath("foto.png");
  ASSERT_TRUE(picture.save(png));

  DialogHost ui;
  auto result = app::showMergeDialog(ui.host(), session_.get());
  MergeDialogState* state = stateOf(ui);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(ui.text("merge-status"), "Voeg minstens één PDF toe");
  EXPECT_FALSE(ui.enabled("merge-run"));
  EXPECT_FALSE(ui.enabled("merge-remove-0")) << "the only entry cannot be removed";
  EXPECT_EQ(ui.text("merge-pages-0"), "2 pagina's · geopend document, met je wijzigingen");

  QList<QString> notices;
  // Notices are collected as they appear, because one may be cleared again before the drop is
  // finished. The empty text of a cleared notice is left out.
  QObject::connect(state, &MergeDialogState::noticeChanged, [&] {
    if (!state->notice().isEmpty()) notices << state->notice();
  });
  // The picture stands between the two PDFs, so refusing it must neither stop the files after it
  // nor leave a gap: alfa becomes entry 1 and BRAVO entry 2.
  auto dropped = state->dropAttempt(
      {QUrl::fromLocalFile(alfa), QUrl::fromLocalFile(png), QUrl::fromLocalFile(bravo)});
  ASSERT_TRUE(waitFor(dropped, kEngineTimeoutMs));
  EXPECT_EQ(notices, QList<QString>{"Alleen PDF-bestanden kunnen worden toegevoegd."});
  ASSERT_EQ(state->count(), 3);
  // The rows follow the model a little later, so wait for the last one before reading the names.
  spinUntil([&] { return ui.item("merge-name-2") != nullptr; });
  EXPECT_EQ(ui.text("merge-name-1"), "alfa.pdf");
  EXPECT_EQ(ui.text("merge-name-2"), "BRAVO.PDF");
  // Two pages of Rapport, one of alfa and three of BRAVO make six.
  EXPECT_EQ(ui.text("merge-status"), "3 bestanden · 6 pagina's");

  // Bravo first, then the open document, then alfa.
  state->reorder(2, 0);
  ui.clickNamed("merge-run");
  ASSERT_TRUE(waitFor(result, kEngineTimeoutMs));
  const std::shared_ptr<PdfDocument> merged = result.result();
  ASSERT_NE(merged, nullptr);
  // The name follows the first entry after reordering, with its extension replaced by a lower-case
  // one. The merged document is not a file yet and so has no path.
  EXPECT_EQ(merged->name(), "BRAVO (samengevoegd).pdf");
  EXPECT_FALSE(merged->hasPath());
  EXPECT_EQ(merged->pageCount(), 6);

  const QString file = save(merged->handle(), "samen.pdf");
  int code = -1;
  const QString check = runProgram("qpdf", {"--check", file}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
  EXPECT_EQ(pdfinfoField(file, "Pages"), std::optional<QString>("6"));
  const QString words = wordsOf(file);
  // The text box is on the first page of the open document, and pdftotext gives it before that
  // page's own words.
  const QStringList order{"Bravo 1", "Bravo 2", "Bravo 3", "Nog niet opgeslagen", "Rapport 1", "Rapport 2", "Alfa 1"};
  // Each part must be found after the one before it. The first search starts at 0; a missing part
  // gives -1 and fails, while max() keeps the last place found so the remaining parts are still
  // checked.
  qsizetype at = -1;
  for (const QString& part : order) {
    const qsizetype next = words.indexOf(part, at + 1);
    EXPECT_GT(next, at) << part.toStdString() << " in " << words.toStdString();
    at = std::max(at, next);
  }
  // The text box stays pending in the open document, which is unchanged.
  EXPECT_EQ(session_->pendingCount(), 1);
  EXPECT_FALSE(wordsOf(save(doc_->handle(), "open.pdf")).contains("Nog niet opgeslagen"));
  // The merged document was handed to the caller, which has to close it; settle() lets that run
  // before the fixture is torn down.
  merged->close();
  settle();
}

TEST_F(MergeAndPages, TheNameComesFromTheFirstEntryAndClosingClosesWhatItOpened) {
  open("Rapport.PDF", textPdf("Rapport", 1));
  const QString alfa = write("alfa.pdf", textPdf("Alfa", 1));
  {
    MergeDialogState state(session_.get());
    ASSERT_TRUE(waitFor(state.dropAttempt({QUrl::fromLocalFile(alfa)}), kEngineTimeoutMs));
    std::shared_ptr<PdfDocument> merged;
    // The merged document arrives by this signal and not in the future of mergeAttempt(), so it
    // must be connected before the merge starts.
    QObject::connect(&state, &MergeDialogState::merged, [&](std::shared_ptr<PdfDocument> doc) { merged = doc; });
    ASSERT_TRUE(waitFor(state.mergeAttempt(), kEngineTimeoutMs));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->name(), "Rapport (samengevoegd).pdf");
    // Entry 0 is the open document and entry 1 the dropped file. The handle is noted before
    // close(), to ask the core about it afterwards.
    const quint32 added = state.documents().at(1)->handle();
    state.close();
    // The close is sent at once; the core carries it out on its own thread.
    spinUntil([&] { return !isOpenInCore(added); }, kEngineTimeoutMs);
    EXPECT_FALSE(isOpenInCore(added));
    EXPECT_TRUE(isOpenInCore(doc_->handle())) << "the open document is the viewer's";
    // The merged document does not belong to the dialog state, so it is closed separately from
    // state.close().
    merged->close();
  }
  // Removing the open document's entry: the added files alone.
  MergeDialogState state(session_.get());
  const QString beta = write("beta.pdf", textPdf("Beta", 1));
  ASSERT_TRUE(waitFor(state.dropAttempt({QUrl::fromLocalFile(alfa), QUrl::fromLocalFile(beta)}), kEngineTimeoutMs));
  // remove() takes the key of an entry, not its row. Without row 0, Rapport, alfa, beta becomes
  // alfa, beta.
  state.remove(state.data(state.index(0), MergeDialogState::KeyRole).toInt());
  EXPECT_EQ(state.count(), 2);
  // Entry 1 is beta by now, the same entry that is removed through row 1 on the next line.
  const quint32 removedLater = state.documents().at(1)->handle();
  state.remove(state.data(state.index(1), MergeDialogState::KeyRole).toInt());
  spinUntil([&] { return !isOpenInCore(removedLater); }, kEngineTimeoutMs);
  EXPECT_FALSE(isOpenInCore(removedLater)) << "a removed entry's document closes at once";
  EXPECT_EQ(state.count(), 1);
  // The last entry cannot be removed, even when it is an added file and not the open document.
  EXPECT_FALSE(state.canRemove());
  // Removing the open document from the list must not close it, unlike the files the state opened
  // itself.
  EXPECT_TRUE(isOpenInCore(doc_->handle()));
}

TEST_F(MergeAndPages, AWrongPasswordAsksAgainAndCancellingAddsNothing) {
  open("open.pdf", textPdf("Open", 1));
  const QString locked = write("geheim.pdf", qbytes(encrypted_pdf(make_pdf(recipeOf("Geheim")), "juist")));
  MergeDialogState state(session_.get());
  QList<bool> retries;
  // One answer for each question: first a wrong password, then no value, which stands for
  // cancelling. takeFirst() needs an answer left in the list, so an extra question is not provided
  // for.
  QList<std::optional<QString>> answers{QString("fout"), std::nullopt};
  state.setPasswordAsker([&](bool retry) {
    retries << retry;
    return app::test::succeeded(answers.takeFirst());
  });
  ASSERT_TRUE(waitFor(state.dropAttempt({QUrl::fromLocalFile(locked)}), kEngineTimeoutMs));
  // The first question comes with false; the one after the wrong password comes with true, so the
  // dialog can say it asks again.
  EXPECT_EQ(retries, (QList<bool>{false, true}));
  EXPECT_EQ(state.count(), 1);
  EXPECT_EQ(state.notice(), QString()) << "cancelling shows nothing";
  // A cancelled file must also leave the count of files being opened.
  EXPECT_EQ(state.openingCount(), 0);

  // The asker captured answers and retries by reference, so refilling them is enough for a second
  // round.
  answers = {QString("fout"), QString("juist")};
  retries.clear();
  ASSERT_TRUE(waitFor(state.dropAttempt({QUrl::fromLocalFile(locked)}), kEngineTimeoutMs));
  EXPECT_EQ(retries, (QList<bool>{false, true}));
  EXPECT_EQ(state.count(), 2);

  // Starts like a PDF but has nothing behind the header, so opening fails. The notice names the
  // file first; the reason after the colon is left open here.
  const QString broken = write("kapot.pdf", "%PDF-1.7\ngeen pdf\n");
  ASSERT_TRUE(waitFor(state.dropAttempt({QUrl::fromLocalFile(broken)}), kEngineTimeoutMs));
  EXPECT_TRUE(state.notice().startsWith("kapot.pdf kon niet worden geopend: ")) << state.notice().toStdString();
  EXPECT_EQ(state.count(), 2);
}

TEST_F(MergeAndPages, ClosingWhileAFileOpensLeavesTheCoreAsItWas) {
  open("open.pdf", textPdf("Open", 1));
  const QString alfa = write("alfa.pdf", textPdf("Alfa", 40));
  DialogHost ui;
  auto result = app::showMergeDialog(ui.host(), session_.get());
  MergeDialogState* state = stateOf(ui);
  ASSERT_NE(state, nullptr);
  // Not awaited on purpose: the dialog must be cancelled while this file is still opening.
  auto dropped = state->dropAttempt({QUrl::fromLocalFile(alfa)});
  // Read at once, before the file can be open. The null check turns a missing item into a failed
  // comparison.
  EXPECT_EQ(ui.item("merge-add-text") ? ui.text("merge-add-text") : QString(), "Bezig met openen…");
  ui.clickNamed("merge-cancel");
  ASSERT_TRUE(waitFor(result, 5000));
  // Cancelling answers with null, and does so without waiting for the file to finish opening.
  EXPECT_EQ(result.result(), nullptr);
  // The drop must still come to an end after its dialog is gone; only then can the late document
  // have been closed.
  ASSERT_TRUE(waitFor(dropped, kEngineTimeoutMs));
  settle();
  // Handles are given out in order: the file dropped had the next one. Its
  // close is carried out on the core's own thread.
  spinUntil([&] { return !isOpenInCore(doc_->handle() + 1); }, kEngineTimeoutMs);
  EXPECT_FALSE(isOpenInCore(doc_->handle() + 1));
  EXPECT_TRUE(isOpenInCore(doc_->handle()));
}

TEST_F(MergeAndPages, BrowsingAddsPickedFilesAlsoThoseGivenAsBytes) {
  open("open.pdf", textPdf("Open", 1));
  const QString alfa = write("alfa.pdf", textPdf("Alfa", 1));
  // Answers at once with the files put in it, and notes each request as
  // "title|extension|multiple", where multiple is written as 1 or 0.
  struct Picker : app::FilePicker {
    QList<app::PickedFile> files;
    QStringList asked;
    QFuture<QList<app::PickedFile>> pickFiles(const QString& title, const QString& extension, bool multiple) override {
      asked << QStringLiteral("%1|%2|%3").arg(title, extension).arg(multiple);
      return app::test::succeeded(files);
    }
  };
  // Shared with the state, so the test can still read what was asked.
  auto picker = std::make_shared<Picker>();
  // One file is known by its path, the other only by its name and bytes, as the missing path
  // shows.
  picker->files = {app::QmlFilePicker::fromLocalPath(alfa), {"uit-de-wolk.pdf", std::nullopt, textPdf("Wolk", 2)}};
  MergeDialogState state(session_.get());
  state.setPicker(picker);
  ASSERT_TRUE(waitFor(state.browseAttempt(), kEngineTimeoutMs));
  // The trailing 1 says that several files may be picked at once.
  EXPECT_EQ(picker->asked, QStringList{"PDF's toevoegen|pdf|1"});
  ASSERT_EQ(state.count(), 3);
  EXPECT_EQ(state.documents().at(2)->name(), "uit-de-wolk.pdf");
  // A document made from bytes keeps its given name but has no path.
  EXPECT_FALSE(state.documents().at(2)->hasPath());
  // One page each for open.pdf and alfa.pdf and two for the bytes make four.
  EXPECT_EQ(state.statusText(), "3 bestanden · 4 pagina's");
}

// Files whose names are no valid UTF-8, as the chooser hands them on (their
// bytes as escapes in the URL): added by those bytes, one behind a password,
// listed under their shown names and merged; the result passes qpdf and
// reads in order. One that is gone says so under its shown name.
TEST_F(MergeAndPages, FilesWhoseNamesAreNoUtf8AreAddedByTheirBytesAndMerged) {
  open("open.pdf", textPdf("Open", 1));
  RawNamedFiles files(dir_.path());
  // The byte 0xFF never occurs in UTF-8. The space behind it also ends the escape in the source,
  // since the a of alfa would count as another hex digit.
  const QByteArray alfa = files.file("\xff alfa.pdf", textPdf("Alfa", 2));
  const QByteArray locked = files.file("\xfe geheim.pdf", qbytes(encrypted_pdf(make_pdf(recipeOf("Geheim")), "juist")));
  // Listed under that name, the file went before it was chosen.
  const QByteArray gone = files.path("\xfd weg.pdf");
  // What a name read as text would reach instead.
  write("\uFFFD alfa.pdf", textPdf("Verkeerd", 1));
  ASSERT_FALSE(alfa.isEmpty());
  ASSERT_FALSE(locked.isEmpty());

  MergeDialogState state(session_.get());
  QList<bool> asked;
  // Always gives the right password, so exactly one question is expected: the locked file is
  // opened once and no retry follows.
  state.setPasswordAsker([&](bool retry) {
    asked << retry;
    return app::test::succeeded(std::optional<QString>("juist"));
  });
  QStringList notices;
  QObject::connect(&state, &MergeDialogState::noticeChanged, [&] {
    if (!state.notice().isEmpty()) notices << state.notice();
  });
  // The chooser's answer, as its QML hands it on.
  QObject::connect(state.qmlPicker(), &app::QmlFilePicker::filesRequested, [&](int ticket) {
    QMetaObject::invokeMethod(
        state.qmlPicker(), "answerFiles", Qt::QueuedConnection, Q_ARG(int, ticket),
        Q_ARG(QList<QUrl>, (QList<QUrl>{app::fileUrlOfBytes(alfa), app::fileUrlOfBytes(gone), app::fileUrlOfBytes(locked)})));
  });
  ASSERT_TRUE(waitFor(state.browseAttempt(), kEngineTimeoutMs));
  EXPECT_EQ(asked, QList<bool>{false});
  // The notice gives the shown name, then the full path with the reason; the byte that is no UTF-8
  // appears as U+FFFD in both. The missing file is chosen between the two others and must not stop
  // the last one.
  EXPECT_EQ(notices, QStringList{QStringLiteral("\uFFFD weg.pdf kon niet worden geopend: ") + dir_.path() +
                                 QStringLiteral("/\uFFFD weg.pdf: Het bestand bestaat niet (meer).")});
  ASSERT_EQ(state.count(), 3);
  EXPECT_EQ(state.documents().at(1)->name(), QStringLiteral("\uFFFD alfa.pdf"));
  EXPECT_EQ(state.documents().at(2)->name(), QStringLiteral("\uFFFD geheim.pdf"));
  // Kept by the bytes of its name: the descriptor's path is no path to keep.
  ASSERT_TRUE(state.documents().at(1)->hasPath());
  // Compares the raw bytes of the path: the shown name would be the same as that of the other
  // file, "Verkeerd".
  EXPECT_EQ(state.documents().at(1)->file()->bytes(), alfa);
  // One page of open.pdf, two of alfa and one of geheim make four.
  EXPECT_EQ(state.statusText(), "3 bestanden · 4 pagina's");

  std::shared_ptr<PdfDocument> merged;
  QObject::connect(&state, &MergeDialogState::merged, [&](std::shared_ptr<PdfDocument> doc) { merged = doc; });
  ASSERT_TRUE(waitFor(state.mergeAttempt(), kEngineTimeoutMs));
  ASSERT_NE(merged, nullptr);
  const QString file = save(merged->handle(), "samen.pdf");
  int code = -1;
  const QString check = runProgram("qpdf", {"--check", file}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
  const QString words = wordsOf(file);
  // The merge follows the order of the chooser's answer, without the missing file.
  const QStringList order{"Open 1", "Alfa 1", "Alfa 2", "Geheim"};
  qsizetype at = -1;
  for (const QString& part : order) {
    const qsizetype next = words.indexOf(part, at + 1);
    EXPECT_GT(next, at) << part.toStdString() << " in " << words.toStdString();
    at = std::max(at, next);
  }
  // This word is only in the file whose real name has U+FFFD in it, so finding it would mean a
  // name had been turned into text and back.
  EXPECT_FALSE(words.contains("Verkeerd")) << words.toStdString();
  merged->close();
  state.close();
  settle();
}

TEST_F(MergeAndPages, ReorderingPagesByKeysAndButtonsThenApplyingAndSaving) {
  open("vijf.pdf", textPdf("Pagina", 5));
  DialogHost ui;
  // The last argument is the page selected at the start, counted from 0, so the keys below move
  // page 3.
  auto order = app::showReorderPagesDialog(ui.host(), doc_.get(), 2);
  ASSERT_NE(ui.dialog("reorderPagesDialog"), nullptr);
  // The key presses need an active window, so wait for the focus before the first one.
  ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == ui.window(); }));
  EXPECT_FALSE(ui.enabled("reorder-apply"));
  EXPECT_FALSE(ui.enabled("reorder-restore"));
  // Each of the four arrows moves the page one place, not a row: Left takes page 3 from place 3 to
  // 2, and Up takes it to 1.
  ui.key(Qt::Key_Left, Qt::AltModifier);
  ui.key(Qt::Key_Up, Qt::AltModifier);
  // The item's name has the page's original index, counted from 0, while its text is the current
  // place, counted from 1.
  EXPECT_EQ(ui.text("reorder-position-2"), "1");
  EXPECT_FALSE(ui.enabled("reorder-back")) << "the first page cannot go further forward";
  EXPECT_TRUE(ui.item("reorder-was-2")->isVisible());
  // Away and back: no change.
  ui.key(Qt::Key_Down, Qt::AltModifier);
  // Down and Right bring it back through place 2 to 3. The order then equals the original, so
  // there is nothing to apply.
  ui.key(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(ui.text("reorder-position-2"), "3");
  EXPECT_FALSE(ui.enabled("reorder-apply"));
  // Herstellen drops every "was".
  ui.clickNamed("reorder-on");
  // Two clicks take the page from place 3 to 5, the last one.
  ui.clickNamed("reorder-on");
  EXPECT_EQ(ui.text("reorder-position-2"), "5");
  ui.clickNamed("reorder-restore");
  for (int page = 0; page < 5; ++page) EXPECT_FALSE(ui.item(QStringLiteral("reorder-was-%1").arg(page))->isVisible());
  QObject* popup = ui.dialog("reorderPagesDialog");
  ASSERT_NE(popup, nullptr);
  auto* renderer = qobject_cast<app::PageRenderer*>(popup->property("renderer").value<QObject*>());
  ASSERT_NE(renderer, nullptr);
  // Index 4 is the last of the five pages, so its picture is the furthest from the selected page.
  ASSERT_TRUE(spinUntil([&] { return renderer->isCurrent(4); }, kEngineTimeoutMs)) << "every card asks for its picture";
  // From place 3, Right gives 4 and the two Lefts give 3 and then 2. Page 3 ends up before page 2.
  ui.key(Qt::Key_Right, Qt::AltModifier);
  ui.key(Qt::Key_Left, Qt::AltModifier);
  ui.key(Qt::Key_Left, Qt::AltModifier);
  ui.clickNamed("reorder-apply");
  ASSERT_TRUE(waitFor(order, 5000));
  ASSERT_TRUE(order.result().has_value());
  // The list gives the original page index for each new place: place 2 now holds the page with
  // index 2.
  EXPECT_EQ(*order.result(), QList<int>({0, 2, 1, 3, 4}));

  // The dialog only answers with an order; the session is what changes the document.
  auto reordered = session_->reorderPages(*order.result());
  ASSERT_TRUE(waitFor(reordered, kEngineTimeoutMs));
  ASSERT_FALSE(app::failureOf(reordered));
  auto bytes = session_->saveBytes();
  ASSERT_TRUE(waitFor(bytes, kEngineTimeoutMs));
  const QString words = wordsOf(write("geordend.pdf", bytes.result()));
  EXPECT_EQ(words, "Pagina 1 Pagina 3 Pagina 2 Pagina 4 Pagina 5");
}

TEST_F(MergeAndPages, ClosingTheOrderDialogDisposesItsRendererAndAnswersNothing) {
  open("twee.pdf", textPdf("Pagina", 2));
  DialogHost ui;
  auto order = app::showReorderPagesDialog(ui.host(), doc_.get(), 0);
  QObject* popup = ui.dialog("reorderPagesDialog");
  ASSERT_NE(popup, nullptr);
  // A QPointer turns null when the renderer is deleted, so it can still be asked after the dialog
  // has closed.
  QPointer<app::PageRenderer> renderer = qobject_cast<app::PageRenderer*>(popup->property("renderer").value<QObject*>());
  ASSERT_NE(renderer, nullptr);
  // The budget is 48 times 1024 times 1024 bytes.
  EXPECT_EQ(renderer->budgetBytes(), 50331648);
  EXPECT_EQ(renderer->maxConcurrent(), 2);
  ui.clickOutside();
  ASSERT_TRUE(waitFor(order, 5000));
  // No value means cancelled, which differs from an answer that holds an order.
  EXPECT_FALSE(order.result().has_value());
  // The renderer may be deleted a little after the dialog closes. Either result is accepted below:
  // already deleted, or still there but disposed.
  spinUntil([&] { return renderer.isNull(); });
  EXPECT_TRUE(renderer.isNull() || renderer->isDisposed());
}

TEST_F(MergeAndPages, TheGridKeepsTwoToEightColumns) {
  open("twee.pdf", textPdf("Pagina", 20));
  DialogHost ui;
  auto order = app::showReorderPagesDialog(ui.host(), doc_.get(), 0);
  QQuickItem* grid = ui.shown("reorder-grid");
  ASSERT_NE(grid, nullptr);
  for (const auto& [width, columns] : {std::pair{280, 2}, std::pair{620, 4}, std::pair{1900, 8}}) {
    ui.window()->resize(width + 120, 760);
    // The expected count only ends the wait early. What is checked is that the grid agrees with
    // columnsFor() for the width it really got, within two to eight.
    spinUntil([&] { return grid->property("columns").toInt() == columns; }, 2000);
    EXPECT_EQ(grid->property("columns").toInt(), app::ReorderPagesState::columnsFor(grid->width()));
    EXPECT_GE(grid->property("columns").toInt(), 2);
    EXPECT_LE(grid->property("columns").toInt(), 8);
  }
  ui.key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor(order, 5000));
}

TEST_F(MergeAndPages, DraggingACardMakesRoomWhileItMovesAndTheDropKeepsThatOrder) {
  open("vijf.pdf", textPdf("Pagina", 5));
  DialogHost ui;
  // Page 5 is selected while page 1 is dragged, so the drag has to act on the card under the
  // pointer and not on the selection.
  auto order = app::showReorderPagesDialog(ui.host(), doc_.get(), 4);
  QQuickItem* first = ui.shown("reorder-card-0");
  QQuickItem* fourth = ui.shown("reorder-card-3");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(fourth, nullptr);
  const auto centre = [](QQuickItem* item) {
    // The point lies at a third of the card's height, halfway across its width.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 3)).toPoint();
  };
  const QPoint from = centre(first);
  const QPoint to = centre(fourth);
  // Copied before the drag, because the cards change places while it goes on.
  const QPointF fourthAt = fourth->position();
  QTest::mousePress(ui.window(), Qt::LeftButton, Qt::NoModifier, from);
  for (int step = 1; step <= 12; ++step) {
    // Twelve even steps: over 240 pixels each is 20, and the last lands exactly on the target. The
    // pause between them lets the cards react to every move.
    QTest::mouseMove(ui.window(), from + (to - from) * step / 12);
    DialogHost::pause(15);
  }
  // Held over the fourth card: page 1 takes its place, pages 2 to 4 move up
  // one place, and the card the page came from is its ghost.
  DialogHost::pause(300);
  EXPECT_TRUE(ui.item("reorder-floating")->isVisible());
  EXPECT_EQ(ui.text("reorder-position-0"), "4");
  // Pages 2, 3 and 4 move to places 1, 2 and 3, and page 5 stays at 5, all before the button is
  // released.
  for (const auto& [page, position] : {std::pair{1, "1"}, std::pair{2, "2"}, std::pair{3, "3"}, std::pair{4, "5"}})
    EXPECT_EQ(ui.text(QStringLiteral("reorder-position-%1").arg(page)), position) << "page " << page + 1;
  EXPECT_EQ(ui.item("reorder-card-0")->position(), fourthAt) << "the ghost sits in the place it was dragged to";
  EXPECT_NE(ui.item("reorder-card-3")->position(), fourthAt);
  QTest::mouseRelease(ui.window(), Qt::LeftButton, Qt::NoModifier, to);
  DialogHost::pause(300);
  EXPECT_FALSE(ui.item("reorder-floating")->isVisible());
  // After the drop the moved card shows its former place.
  EXPECT_TRUE(ui.item("reorder-was-0")->isVisible());
  ui.clickNamed("reorder-apply");
  ASSERT_TRUE(waitFor(order, 5000));
  ASSERT_TRUE(order.result().has_value());
  // The first page now stands fourth: 1, 2, 3, 0, 4.
  EXPECT_EQ(*order.result(), QList<int>({1, 2, 3, 0, 4}));
}

TEST_F(MergeAndPages, SettingsShowThreeIconsAndAFailedSwitchKeepsTheChoice) {
  // The program's own icon settings; with no desktop program to answer the
  // appearance channel every switch fails.
  DialogHost ui;
  // Uses the engine of the host's window, because the import path that leads to the Folvane module
  // was set on that one.
  QQmlComponent button(qmlEngine(ui.host()));
  button.setData("import Folvane\nSettingsButton {}", QUrl());
  // The parent given here places the button visually in the host. The unique_ptr stays its owner,
  // and being declared after ui it destroys the button before the window.
  std::unique_ptr<QObject> settingsButton(
      button.createWithInitialProperties({{"parent", QVariant::fromValue(ui.host())}}, qmlContext(ui.host())));
  ASSERT_NE(settingsButton, nullptr) << button.errorString().toStdString();
  ui.clickNamed("settingsButtonTool");
  ASSERT_NE(ui.dialog("settingsDialog"), nullptr);
  for (const QString name : {"black", "white", "a4"}) {
    QQuickItem* picture = ui.item("settings-picture-" + name);
    ASSERT_NE(picture, nullptr) << name.toStdString();
    // 1 is Image.Ready in QML; loading can take a few turns of the event loop, hence the wait.
    spinUntil([&] { return picture->property("status").toInt() == 1; });
    EXPECT_EQ(picture->property("status").toInt(), 1) << "the picture of " << name.toStdString() << " loads";
  }
  EXPECT_EQ(ui.item("settings-mark-black")->property("name").toString(), "check_circle");
  EXPECT_EQ(ui.item("settings-mark-white")->property("name").toString(), "circle_outline");
  EXPECT_EQ(ui.item("settings-mark-a4")->property("name").toString(), "circle_outline");

  // The switch is tried and fails, so the error must appear while the mark stays on black, the
  // choice from before the click.
  ui.clickNamed("settings-icon-a4");
  ASSERT_TRUE(spinUntil([&] { return ui.item("settings-error")->isVisible(); }));
  EXPECT_EQ(ui.text("settings-error"), "Het logo kon niet worden gewijzigd. Probeer het opnieuw.");
  EXPECT_EQ(ui.item("settings-mark-black")->property("name").toString(), "check_circle");
  EXPECT_EQ(ui.item("settings-mark-a4")->property("name").toString(), "circle_outline");
  // The failed attempt must not leave the dialog locked.
  EXPECT_TRUE(ui.enabled("settings-close"));
  ui.clickNamed("settings-close");
  EXPECT_TRUE(spinUntil([&] { return !ui.isOpen("settingsDialog"); }));
}

// What the QML engine does once it has set an item's properties.
void complete(QQmlParserStatus* item) {
  // An item made directly in C++ gets these calls from no engine. The callers set the properties
  // first, because completing comes last.
  item->classBegin();
  item->componentComplete();
}

TEST_F(MergeAndPages, TheFirstPagePictureIsRenderedOnceAndDroppedAfterTheTileWent) {
  open("breed.pdf", textPdf("Breed", 1));
  app::FirstPageThumbItem thumb;
  thumb.setHandle(doc_->handle());
  thumb.setPageWidth(300);
  thumb.setPageHeight(200);
  complete(&thumb);
  // The picture is rendered in the background, so it is not there yet when complete() returns.
  ASSERT_TRUE(spinUntil([&] { return thumb.hasImage(); }, kEngineTimeoutMs));
  // A page of 300 by 200 scaled by 0.4 gives 120 by 80, which keeps its proportions.
  EXPECT_EQ(thumb.image().size(), QSize(120, 80));
  EXPECT_NE(thumb.image().pixelColor(5, 5), QColor(Qt::transparent)) << "a rendered page, not an empty picture";

  // A tile that goes before its picture arrives: nothing reaches it.
  auto* gone = new app::FirstPageThumbItem;
  gone->setHandle(doc_->handle());
  complete(gone);
  delete gone;
  // Keeps the event loop running long enough for the late picture to arrive with its item already
  // gone.
  DialogHost::pause(300);
  // A handle that is no document: an empty picture, no failure.
  app::FirstPageThumbItem broken;
  broken.setHandle(999999);
  complete(&broken);
  // There is no signal to wait for when nothing comes, so the test lets some time pass before it
  // checks that there is still no picture.
  DialogHost::pause(300);
  EXPECT_FALSE(broken.hasImage());
}

}  // namespace
}  // namespace folvane::test
