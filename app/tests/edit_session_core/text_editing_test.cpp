// Text of the editing session on the real core: adopting the document's
// style, an in-place edit and its undo, and an edit turned into a text box
// that replaces the old text when saved.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/fonts/font_service.h"
#include "support/qt_app.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/text_page_pdf.h"

namespace folvane::test {
namespace {

using app::EditSession;
using app::PdfDocument;

// Waits for the future and returns its failure as text, or an empty string on success, so callers
// compare with QString() and a mismatch prints the reason. A timeout is recorded as a failure
// without ending the test.
template <class T>
QString failureTextOf(const QFuture<T>& future) {
  EXPECT_TRUE(waitFor(future, kEngineTimeoutMs));
  const std::exception_ptr failure = app::failureOf(future);
  return failure ? app::failureText(failure) : QString();
}

// A page whose body is 11-point blue Times-Bold under an 18-point black
// Helvetica heading.
QByteArray timesBoldPage() {
  // Each BT resets the text matrix, so every Td gives a position from the page origin. The lines
  // at 700 and 686 lie 14 points apart, while "Losse zin" stands alone at 600 and can be edited as
  // its own block. The body has far more text than the heading, which makes its style the one to
  // adopt.
  return textPagePdf("BT /F2 18 Tf 0 0 0 rg 40 760 Td (Kop) Tj ET\n"
                     "BT /F1 11 Tf 0 0 1 rg 40 700 Td (Dit is de gewone tekst van het document) Tj ET\n"
                     "BT /F1 11 Tf 0 0 1 rg 40 686 Td (en nog een regel met meer woorden erin) Tj ET\n"
                     "BT /F1 11 Tf 0 0 1 rg 40 600 Td (Losse zin) Tj ET\n",
                     {{"F1", "Times-Bold"}, {"F2", "Helvetica"}});
}

class RealCoreText : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
    doc_ = openWritten(dir_, QStringLiteral("tekst.pdf"), timesBoldPage());
    ASSERT_TRUE(doc_);
  }

  // Reads the file on disk, not the session, so an edit shows up only after save(). If pdftotext
  // gives no output the text is empty, and a check that some words are absent would pass; the
  // tests therefore also look for words that must be present.
  QString pageText() {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {doc_->path(), QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // Calling rfind with position 0 tests for a prefix, as it can match only at the start of the
  // line. Blocks without lines are skipped before front() is called. If nothing matches, a failure
  // is recorded and an empty block returned.
  app::PdfTextBlock blockStarting(EditSession& session, const char* start) {
    auto blocks = session.textBlocks(0);
    EXPECT_EQ(failureTextOf(blocks), QString());
    for (const app::PdfTextBlock& b : blocks.result()) {
      if (!b.lines.empty() && b.lines.front().rfind(start, 0) == 0) return b;
    }
    ADD_FAILURE() << "no block starting with " << start;
    return {};
  }

  QTemporaryDir dir_;
  std::shared_ptr<PdfDocument> doc_;
};

// Covers a text box added while the style is still being read: the session's defaults and the
// waiting box must both end up with the body style.
TEST_F(RealCoreText, NewTextTakesTheDocumentsStyle) {
  EditSession session(doc_.get(), false);
  auto adopted = session.adoptDocumentTextStyle(
      [](const app::PdfTextItem& item) { return app::FontService::instance().documentFont(item); });
  // Added before the adoption is waited for, so the box starts with adoptStyle set and gets its
  // font, size and colour later.
  auto waiting = session.addText(0, QPointF(0.5, 0.5));
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(waiting->adoptStyle);
  ASSERT_EQ(failureTextOf(adopted), QString());
  EXPECT_TRUE(session.adoptDone());
  EXPECT_EQ(session.newTextFont().family, QStringLiteral("Times"));
  EXPECT_EQ(session.newTextFont().builtin, std::optional<QString>(QStringLiteral("times")));
  EXPECT_EQ(session.newTextSize(), 11);
  EXPECT_TRUE(session.newTextBold());
  // The value is ordered alpha, red, green, blue: FF, 00, 00, FF is opaque blue, matching "0 0 1
  // rg" in the page.
  EXPECT_EQ(session.newTextColor().rgba(), 0xFF0000FFu);
  EXPECT_EQ(waiting->font.family, QStringLiteral("Times"));
  EXPECT_EQ(waiting->sizePt, 11);
  EXPECT_TRUE(waiting->bold);
  EXPECT_EQ(waiting->color.rgba(), 0xFF0000FFu);
  // The flag is cleared once the style has been filled in, so the box no longer counts as waiting.
  EXPECT_FALSE(waiting->adoptStyle);
}

TEST_F(RealCoreText, AnInPlaceEditIsUndone) {
  EditSession session(doc_.get(), false);
  const app::PdfTextBlock block = blockStarting(session, "Losse");
  auto edited = session.editText(0, block, QStringLiteral("Andere zin"));
  ASSERT_EQ(failureTextOf(edited), QString());
  EXPECT_TRUE(session.isChanged());
  EXPECT_EQ(session.pendingText(0).size(), 1);
  auto undone = session.undo();
  ASSERT_EQ(failureTextOf(undone), QString());
  EXPECT_TRUE(session.textChanges().isEmpty());
  // Saving after the undo lets the file itself show that the page has its old text back, beyond
  // the session's empty change list.
  ASSERT_EQ(failureTextOf(session.save()), QString());
  const QString text = pageText();
  EXPECT_TRUE(text.contains(QStringLiteral("Losse zin"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Andere"))) << text.toStdString();
}

// Typing over an existing block is turned into a separate text box. The old text must disappear
// from the saved page while its neighbours stay.
TEST_F(RealCoreText, AConvertedEditReplacesTheOldTextWhenSaved) {
  EditSession session(doc_.get(), false);
  const app::PdfTextBlock block = blockStarting(session, "Losse");
  session.startTextEdit(0, block);
  // The typed text is held by the session at this point; convertEditingText() then carries it into
  // the new box.
  session.setExistingTyping(QStringLiteral("Vervangen zin"), app::TypingSelection{0, 3});
  auto converted = session.convertEditingText();
  ASSERT_EQ(failureTextOf(converted), QString());
  const auto box = converted.result();
  ASSERT_TRUE(box && box->replaces);
  EXPECT_EQ(box->text, QStringLiteral("Vervangen zin"));
  // The box takes its size from the 11-point block it replaces; the tolerance allows for rounding
  // in the measured size.
  EXPECT_NEAR(box->sizePt, 11, 0.01);
  EXPECT_TRUE(session.isReplaced(0, block));
  // Editing moves from the block to the box: the in-place target is cleared and the box's id
  // becomes the one being edited.
  EXPECT_FALSE(session.textTarget().has_value());
  EXPECT_EQ(session.editingId(), std::optional<QString>(box->id));
  ASSERT_EQ(failureTextOf(session.save()), QString());
  const QString text = pageText();
  EXPECT_TRUE(text.contains(QStringLiteral("Vervangen zin"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Losse"))) << text.toStdString();
  // Words from the untouched body line show that only the replaced block was taken off the page.
  EXPECT_TRUE(text.contains(QStringLiteral("gewone tekst"))) << text.toStdString();
}

}  // namespace
}  // namespace folvane::test
