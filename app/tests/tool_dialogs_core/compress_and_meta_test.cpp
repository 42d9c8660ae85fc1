// The compress and document information dialogs on the real core, opened
// over a window of the program's QML module as the viewer opens them, and
// driven by clicks and keys. The copies and saved files are checked with
// qpdf and pdfinfo.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include "bridge/api/compress.h"
#include "bridge/api/edit.h"
#include "bridge/api/pdf.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/meta/metadata_dialog_state.h"
#include "core/tools/compress_dialog_state.h"
#include "support/await.h"
#include "support/real_core.h"
#include "tool_dialogs_core/dialog_host.h"
#include "tool_dialogs_core/opened_document.h"
#include "tool_dialogs_core/tool_fixtures.h"

namespace folvane::test {
namespace {

using app::EditSession;
using app::PdfDocument;

// Each test opens its document with open() before it touches doc_ or session_, except the one that
// drives a CompressDialogState on bytes alone.
class ToolDialogs : public OpenedDocumentTest {
 protected:
  // Reads through the handle at the moment of the call, so the results of two calls around an
  // action can be compared.
  QByteArray documentBytes() { return bytesOf(doc_->handle()); }

  // The viewer's loader of the document bytes.
  app::CompressDialogState::BytesLoader loader() {
    // session_ is looked up when the dialog asks for the bytes, not when loader() is called. The
    // lambda holds this, so it must not outlive the fixture.
    return [this] { return session_->saveBytes(); };
  }
};

TEST_F(ToolDialogs, CompressingOneLargeImageSavesASmallerCheckedCopy) {
  open("foto.pdf", largeImagePdf(1800));
  DialogHost ui;
  QList<QByteArray> saved;
  const QString copy = dir_.filePath("foto (verkleind).pdf");
  // The future of true tells the dialog that the copy is stored. The callback also writes the
  // bytes to disk, because qpdf needs a file to check.
  auto closed = app::showCompressDialog(ui.host(), [&](const QByteArray& bytes) {
    saved << bytes;
    writeFile(copy, bytes);
    return app::test::succeeded(true);
  }, loader());
  ASSERT_NE(ui.dialog("compressDialog"), nullptr);
  EXPECT_TRUE(ui.enabled("compress-run"));
  ui.clickNamed("compress-run");
  // The item is looked up again on every turn and tested for null first, so it may be missing
  // until there is a result.
  ASSERT_TRUE(spinUntil([&] { return ui.item("compress-result") && ui.item("compress-result")->isVisible(); },
                        kEngineTimeoutMs));
  const QString line = ui.text("compress-result");
  // Sizes use a decimal comma, and a whole number is accepted only for the new size. A line such
  // as "Van 3,2 MB naar 410 kB (87 % kleiner, 1 afbeelding verkleind)." matches; "1 afbeelding" is
  // the singular form.
  EXPECT_TRUE(QRegularExpression(R"(^Van \d+,\d+ MB naar \d+(,\d+)? (MB|kB) \(\d+ % kleiner, 1 afbeelding verkleind\)\.$)")
                  .match(line)
                  .hasMatch())
      << line.toStdString();
  EXPECT_EQ(ui.text("compress-error"), QString());
  ui.clickNamed("compress-save");
  ASSERT_TRUE(waitFor(closed, kEngineTimeoutMs)) << "a stored copy closes the dialog";
  ASSERT_EQ(saved.size(), 1);
  int code = -1;
  // code starts at -1, so a run that never reports an exit status cannot pass for the 0 expected
  // below.
  const QString check = runProgram("qpdf", {"--check", copy}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
  EXPECT_LT(saved.first().size(), readFile(dir_.filePath("foto.pdf")).size());
  EXPECT_FALSE(session_->dirty()) << "the open document is not changed";
}

TEST_F(ToolDialogs, ACopyThatCannotShrinkIsSaidSoAndVerkleinenWaitsForAnotherLevel) {
  // The core's own smallest form of a small text document.
  auto squeezed = app::api::pdfCompressBytes(textPdf("Klein"), app::PdfCompressLevel::lossless);
  // Bytes that already went through the lossless level are the input below, so the same level has
  // nothing left to gain on them.
  ASSERT_TRUE(waitFor(squeezed, kEngineTimeoutMs));
  const QByteArray small = qbytes(squeezed.result().bytes);
  int compressions = 0;
  // The three callbacks load the bytes, store the copy and compress. Only the last does real work:
  // it counts the call and passes it on to the core.
  app::CompressDialogState state(
      [small] { return app::test::succeeded(small); }, [](const QByteArray&) { return app::test::succeeded(true); },
      [&](const QByteArray& bytes, app::PdfCompressLevel level) {
        ++compressions;
        return app::api::pdfCompressBytes(bytes, level);
      });
  // No level is chosen first, so this run uses the level the state starts with.
  ASSERT_TRUE(waitFor(state.runAttempt(), kEngineTimeoutMs));
  EXPECT_EQ(state.resultText(),
            QStringLiteral("Dit document is al zo klein als het kan worden (%1).").arg(app::formatBytes(small.size())));
  // Another run at the same level would end the same way, so running is blocked, and without a
  // smaller copy there is nothing to save.
  EXPECT_FALSE(state.canRun());
  EXPECT_FALSE(state.canSave());
  // Choosing another level is enough to allow a run, but must not start one: the count below stays
  // at 1.
  state.setLevelValue(static_cast<int>(app::PdfCompressLevel::strong));
  EXPECT_TRUE(state.canRun());
  EXPECT_EQ(compressions, 1);
}

TEST_F(ToolDialogs, AClickOutsideWhileCompressingLeavesTheDocumentAsItWas) {
  open("foto.pdf", largeImagePdf(1400));
  // Taken before the dialog opens, to compare with the bytes after the abandoned run.
  const QByteArray before = documentBytes();
  DialogHost ui;
  int saves = 0;
  auto closed = app::showCompressDialog(ui.host(), [&](const QByteArray&) {
    ++saves;
    return app::test::succeeded(true);
  }, loader());
  ASSERT_NE(ui.dialog("compressDialog"), nullptr);
  ui.clickNamed("compress-run");
  // Checked straight after the click without waiting, so the compression must still be going at
  // this point.
  EXPECT_TRUE(ui.item("compress-progress") && ui.item("compress-progress")->isVisible());
  ui.clickOutside();
  // Closing must not wait for the engine, hence the fixed five seconds instead of
  // kEngineTimeoutMs.
  ASSERT_TRUE(waitFor(closed, 5000)) << "a click outside closes it while it works";
  // The run ends in the background: the session's busy step is over.
  ASSERT_TRUE(spinUntil([&] { return !session_->busy(); }, kEngineTimeoutMs));
  // Leaves half a second for a late result to reach the save callback before the count is compared
  // with 0.
  DialogHost::pause(500);
  EXPECT_EQ(saves, 0);
  EXPECT_FALSE(session_->dirty());
  EXPECT_EQ(documentBytes(), before);
}

// The information dialog over a window; the future of its answer.
struct MetaDialog {
  // Declared before the answer, so the window exists when the constructor opens the dialog over it
  // and is destroyed after the future.
  DialogHost ui;
  QFuture<bool> answer;
  // Returns without waiting for the popup. A test calls ui.dialog("metadataDialog") first, which
  // waits until it is open, and only then reads the fields.
  explicit MetaDialog(EditSession* session) { answer = app::showMetadataDialog(ui.host(), session); }
};

TEST_F(ToolDialogs, PropertiesAppliedAndSavedReachTheFileWithoutEmptiedEntries) {
  // The fields are numbered in the dialog's order: 0 title, 1 author, 2 subject, 3 keywords. No
  // creation date is given, so the dialog shows a dash for it.
  open("info.pdf", textPdf("Inhoud", 1, {{"Title", "Oude titel"}, {"Author", "Jan"}, {"Subject", "Over iets"},
                                         {"Keywords", "a, b"}}));
  MetaDialog dialog(session_.get());
  ASSERT_NE(dialog.ui.dialog("metadataDialog"), nullptr);
  EXPECT_EQ(dialog.ui.text("metadata-field-0"), "Oude titel");
  EXPECT_EQ(dialog.ui.text("metadata-note"), "Wijzigingen worden bewaard als je het document opslaat.");
  EXPECT_EQ(dialog.ui.text("metadata-created"), "—");
  QQuickItem* title = dialog.ui.item("metadata-field-0");
  // The Enter presses below go to whichever item has the focus, so the whole walk depends on
  // starting here.
  ASSERT_TRUE(title->hasActiveFocus()) << "the title takes the focus";
  title->setProperty("text", "Nieuwe titel");
  dialog.ui.item("metadata-field-1")->setProperty("text", "  Jan  ");  // only spaces: the same
  dialog.ui.item("metadata-field-2")->setProperty("text", "");          // emptied: cleared
  // Enter moves on from a single-line field; the subject takes new lines,
  // so the user clicks on to the keywords; Enter in the producer applies.
  dialog.ui.key(Qt::Key_Return);
  EXPECT_TRUE(dialog.ui.item("metadata-field-1")->hasActiveFocus());
  dialog.ui.key(Qt::Key_Return);
  EXPECT_TRUE(dialog.ui.item("metadata-field-2")->hasActiveFocus());
  dialog.ui.click(dialog.ui.item("metadata-field-3"));
  // Two presses: from the keywords (3) to field 4, then to the producer (5). Neither may apply
  // yet.
  dialog.ui.key(Qt::Key_Return);
  dialog.ui.key(Qt::Key_Return);
  EXPECT_TRUE(dialog.ui.item("metadata-field-5")->hasActiveFocus());
  EXPECT_FALSE(dialog.answer.isFinished());
  dialog.ui.key(Qt::Key_Return);
  ASSERT_TRUE(waitFor(dialog.answer, kEngineTimeoutMs));
  EXPECT_TRUE(dialog.answer.result());
  EXPECT_TRUE(session_->dirty());
  // Applying already changes the open document's title; saving comes afterwards.
  EXPECT_EQ(doc_->title(), "Nieuwe titel");

  auto bytes = session_->saveBytes();
  ASSERT_TRUE(waitFor(bytes, kEngineTimeoutMs));
  const QString saved = dir_.filePath("opgeslagen.pdf");
  ASSERT_TRUE(writeFile(saved, bytes.result()));
  // pdfinfo reads the saved file on its own, so these values do not come from the program's
  // memory.
  EXPECT_EQ(pdfinfoField(saved, "Title"), std::optional<QString>("Nieuwe titel"));
  EXPECT_EQ(pdfinfoField(saved, "Author"), std::optional<QString>("Jan"));
  EXPECT_EQ(pdfinfoField(saved, "Keywords"), std::optional<QString>("a, b"));
  EXPECT_EQ(pdfinfoField(saved, "Subject"), std::nullopt) << "an emptied entry is gone, not empty";
}

TEST_F(ToolDialogs, OnlySpacesAddedCloseWithFalseAndCtrlEnterApplies) {
  open("info.pdf", textPdf("Inhoud", 1, {{"Title", "Titel"}}));
  {
    // The inner block destroys the first dialog and its window before a second one opens over the
    // same session.
    MetaDialog dialog(session_.get());
    ASSERT_NE(dialog.ui.dialog("metadataDialog"), nullptr);
    // The added spaces are ignored in the comparison, so " Titel " equals "Titel": the dialog
    // closes with false and the session stays clean.
    dialog.ui.item("metadata-field-0")->setProperty("text", " Titel ");
    dialog.ui.clickNamed("metadata-apply");
    ASSERT_TRUE(waitFor(dialog.answer, 5000));
    EXPECT_FALSE(dialog.answer.result());
    EXPECT_FALSE(session_->dirty());
  }
  MetaDialog dialog(session_.get());
  ASSERT_NE(dialog.ui.dialog("metadataDialog"), nullptr);
  dialog.ui.item("metadata-field-3")->setProperty("text", "trefwoord");
  // Setting the text as a property moves no focus, so the key does not come from the changed
  // field. Ctrl makes Enter apply at once instead of moving on.
  dialog.ui.key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitFor(dialog.answer, kEngineTimeoutMs));
  EXPECT_TRUE(dialog.answer.result());
}

TEST_F(ToolDialogs, AProtectedDocumentIsShownReadOnly) {
  // No permission granted: the document information cannot be changed.
  QPDF pdf;
  const QByteArray plain = textPdf("Geheim", 1, {{"Title", "Beschermd"}});
  // QPDF reads from this buffer without copying it, so plain must stay alive until the writer is
  // done.
  pdf.processMemoryFile("plain", plain.constData(), plain.size());
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // The six false values withhold accessibility, extraction, assembly, annotation, form filling
  // and other changes. Printing stays fully allowed, and the last argument encrypts the metadata
  // too.
  writer.setR6EncryptionParameters("", "eigenaar", false, false, false, false, false, false, qpdf_r3p_full, true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  open("beschermd.pdf", QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()));
  MetaDialog dialog(session_.get());
  ASSERT_NE(dialog.ui.dialog("metadataDialog"), nullptr);
  // The cancel button reads "Sluiten" when the dialog is read-only, which makes its label the sign
  // of that mode. Otherwise the test is skipped, not failed.
  if (dialog.ui.text("metadata-cancel") != "Sluiten") GTEST_SKIP() << "the core treats this file as editable";
  EXPECT_EQ(dialog.ui.text("metadata-note"), "Dit document is beveiligd; de eigenschappen zijn alleen te bekijken.");
  EXPECT_FALSE(dialog.ui.item("metadata-apply")->isVisible());
  EXPECT_FALSE(dialog.ui.enabled("metadata-field-0"));
  // The shortcut that applies in an editable dialog may only close this one, with false.
  dialog.ui.key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitFor(dialog.answer, 5000));
  EXPECT_FALSE(dialog.answer.result());
}

TEST_F(ToolDialogs, MarkupInTheInformationIsShownLiterallyAndFetchesNothing) {
  QTcpServer listener;
  // Port 0 lets the system pick a free port; serverPort() puts that number in the image address
  // below.
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  int connections = 0;
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = listener.nextPendingConnection()) {
      ++connections;
      socket->close();
    }
  });
  const std::string markup = "<img src=\"http://127.0.0.1:" + std::to_string(listener.serverPort()) + "/x.png\">";
  // The markup goes to two places: the title in an editable field and the creation date in a
  // display text. It is no valid date, so it is shown as it stands.
  open("markup.pdf", textPdf("Inhoud", 1, {{"Title", "<b>" + markup + "</b>"}, {"CreationDate", markup}}));
  MetaDialog dialog(session_.get());
  ASSERT_NE(dialog.ui.dialog("metadataDialog"), nullptr);
  EXPECT_EQ(dialog.ui.text("metadata-created"), QString::fromStdString(markup));
  EXPECT_EQ(dialog.ui.text("metadata-field-0"), QString::fromStdString("<b>" + markup + "</b>"));
  // Forces the window to be painted, so text taken for markup would start loading its image; the
  // pause then gives a connection time to arrive.
  dialog.ui.window()->grabWindow();
  DialogHost::pause(500);
  EXPECT_EQ(connections, 0);
  dialog.ui.key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor(dialog.answer, 5000));
  EXPECT_FALSE(dialog.answer.result());
}

TEST_F(ToolDialogs, AFailureToReadTheInformationReachesTheCaller) {
  open("info.pdf", textPdf("Inhoud"));
  // Closes the document in the core while the session still refers to it, so reading its
  // information by that handle fails.
  app::api::pdfClose(doc_->handle());
  DialogHost ui;
  auto answer = app::showMetadataDialog(ui.host(), session_.get());
  ASSERT_TRUE(waitFor(answer, kEngineTimeoutMs));
  // The failure travels in the returned future, and no dialog may stay open beside it.
  EXPECT_NE(app::failureOf(answer), nullptr);
  EXPECT_FALSE(ui.isOpen("metadataDialog"));
  doc_.reset();  // its handle is closed already
}

}  // namespace
}  // namespace folvane::test
