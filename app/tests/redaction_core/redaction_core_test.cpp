// Searching and redacting on the real core, end to end through the models
// the screens use: a Ghostscript document with a name on two pages (one
// turned a quarter), an IBAN and the name in its title. The saved copy is
// checked with poppler and qpdf: the content under the marks is gone, the
// rest stays, and the original file is untouched.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/document_search/document_search.h"
#include "core/edit_session/edit_session.h"
#include "core/redaction/redact_layer_model.h"
#include "core/redaction/redact_save_question.h"
#include "core/redaction/redact_search_state.h"
#include "support/dossier_pdf.h"
#include "support/real_core.h"
#include "support/real_core_document.h"

namespace folvane::app {
struct EditSessionProbe {
  static QList<RedactionMark>& redactions(EditSession& s) { return s.redactions_; }
};
}  // namespace folvane::app

namespace folvane::test {
namespace {

using app::DocumentSearch;
using app::EditSession;
using app::RedactLayerModel;
using app::RedactSaveQuestion;
using app::RedactSearchState;

using Tool = DossierTool;

Tool run(const QString& program, const QStringList& args) { return runDossierTool(program, args); }

QByteArray fileBytes(const QString& path) { return dossierFileBytes(path); }

// Whether `inner` lies within `outer` grown by `slack`.
bool within(const QRectF& inner, const QRectF& outer, double slack) {
  return outer.adjusted(-slack, -slack, slack, slack).contains(inner);
}

class RedactionOnTheRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
    original_ = dir_.filePath(QStringLiteral("dossier.pdf"));
    const QString made = writeDossierPdf(original_);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    originalBytes_ = fileBytes(original_);
    auto opened = app::PdfDocument::openFile(original_);
    ASSERT_TRUE(waitFor(opened, kEngineTimeoutMs));
    ASSERT_FALSE(folvane::test::failureOf(opened));
    doc_ = opened.result();
    session_ = std::make_unique<EditSession>(doc_.get(), false);
  }
  void TearDown() override {
    if (session_) session_->dispose();
    session_.reset();
    if (doc_) doc_->close();
  }

  // A finished search of the document for `query`.
  std::unique_ptr<DocumentSearch> searchFor(const QString& query) {
    auto search = DocumentSearch::forDocument(doc_->handle(), doc_->pageCount());
    search->setQuery(query, true);
    EXPECT_TRUE(spinUntil([&] { return !search->searching(); }, kEngineTimeoutMs));
    return search;
  }

  // Confirms the marks with "Opslaan als kopie…" and writes the copy.
  QString saveCopy() {
    RedactSaveQuestion question;
    QString title;
    QObject::connect(&question, &RedactSaveQuestion::asked, [&](const QString& t, bool) { title = t; });
    auto choice = question.confirmRedactionSave(session_.get(), true);
    question.answer(RedactSaveQuestion::Copy);
    EXPECT_TRUE(waitFor(choice));
    EXPECT_EQ(app::saveAfter(choice.result()), app::SaveAfterQuestion::saveAsConfirmed);
    lastTitle_ = title;
    auto bytes = session_->saveBytes();
    EXPECT_TRUE(waitFor(bytes, kEngineTimeoutMs));
    if (const auto failure = app::failureOf(bytes)) {
      ADD_FAILURE() << app::failureText(failure).toStdString();
      return {};
    }
    const QString copy = dir_.filePath(QStringLiteral("dossier (zwartgemaakt).pdf"));
    QFile out(copy);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.result());
    out.close();
    // As the viewer's save as does once the file is written: the open
    // document takes the marks now.
    auto adopted = session_->savedAs(copy);
    EXPECT_TRUE(waitFor(adopted, kEngineTimeoutMs));
    if (const auto failure = app::failureOf(adopted)) ADD_FAILURE() << app::failureText(failure).toStdString();
    return copy;
  }

  void expectWordGone(const QString& copy, const QStringList& gone) {
    const QStringList faults =
        redactedCopyFaults(copy, gone, QStringLiteral("Utrecht"), dir_.filePath(QStringLiteral("qdf.pdf")));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(fileBytes(original_), originalBytes_);
  }

  QTemporaryDir dir_;
  QString original_;
  QByteArray originalBytes_;
  std::shared_ptr<app::PdfDocument> doc_;
  std::unique_ptr<EditSession> session_;
  QString lastTitle_;
};

TEST_F(RedactionOnTheRealCore, SearchHitsLieOnTheWordsAsShownAlsoOnATurnedPage) {
  auto search = searchFor(QStringLiteral("jansen"));
  EXPECT_EQ(search->status(), QStringLiteral("1 van 3"));
  EXPECT_EQ(search->summary(), QStringLiteral("3 treffers op 2 pagina's"));
  const auto words = wordBoxes(original_, QStringLiteral("Jansen"));
  ASSERT_EQ(words.size(), 3);
  const auto hits = search->matches();
  ASSERT_EQ(hits.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hits[i].page, words[i].first) << i;
    // The drawn current box (grown by a pixel on a 1000-pixel page) lies on
    // the word's box as poppler sees it.
    EXPECT_TRUE(within(hits[i].bounds(), words[i].second, 0.01))
        << i << ": " << hits[i].bounds().x() << "," << hits[i].bounds().y() << " vs " << words[i].second.x() << ","
        << words[i].second.y();
    EXPECT_TRUE(hits[i].bounds().intersects(words[i].second)) << i;
  }
  EXPECT_GT(hits[2].bounds().height(), hits[2].bounds().width());  // the turned page's word runs down
}

TEST_F(RedactionOnTheRealCore, MarkedNameAndIbanAreGoneFromTheSavedCopy) {
  RedactSearchState dialog;
  dialog.setSession(session_.get());
  dialog.setQuery(QStringLiteral("Jansen"));
  dialog.search();
  ASSERT_TRUE(spinUntil([&] { return !dialog.searching(); }, kEngineTimeoutMs));
  ASSERT_EQ(dialog.error(), QString());
  EXPECT_EQ(dialog.mainButton(), QStringLiteral("Alle 3 markeren"));
  EXPECT_EQ(dialog.markAll(), 3);

  // A drag over the IBAN on page 2, drawn 600 pixels wide.
  const auto iban = wordBoxes(original_, QStringLiteral("NL91ABNA0417164300"));
  ASSERT_EQ(iban.size(), 1);
  const QSizeF drawn(600, 600 * 842.0 / 595.0);
  const QRectF px(iban[0].second.x() * drawn.width() - 3, iban[0].second.y() * drawn.height() - 3,
                  iban[0].second.width() * drawn.width() + 6, iban[0].second.height() * drawn.height() + 6);
  RedactLayerModel layer;
  layer.setSession(session_.get());
  layer.setPage(1);
  layer.setActive(true);
  ASSERT_TRUE(layer.finishDrag(px.left(), px.top(), px.right(), px.bottom(), drawn.width(), drawn.height()));
  ASSERT_EQ(session_->redactions().size(), 4);

  const QString copy = saveCopy();
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(lastTitle_, QStringLiteral("4 gebieden zwart maken?"));
  expectWordGone(copy, {QStringLiteral("Jansen"), QStringLiteral("NL91ABNA0417164300")});
  const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {copy}).out);
  // The title lost the name and kept the rest.
  EXPECT_FALSE(info.contains(QStringLiteral("Jansen"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Dossier\n")))) << info.toStdString();
  EXPECT_TRUE(session_->redactions().isEmpty());
  // The open document itself is redacted: a new search finds nothing.
  auto again = searchFor(QStringLiteral("jansen"));
  EXPECT_EQ(again->status(), QStringLiteral("Geen resultaten"));
}

TEST_F(RedactionOnTheRealCore, AClickOnTheTurnedPagesNameMarksIt) {
  const auto words = wordBoxes(original_, QStringLiteral("Jansen"));
  ASSERT_EQ(words.size(), 3);
  ASSERT_EQ(words[2].first, 2);
  const QRectF word = words[2].second;
  const QSizeF drawn(842, 595);  // the turned page as shown
  RedactLayerModel layer;
  layer.setSession(session_.get());
  layer.setPage(2);
  layer.setActive(true);
  bool done = false, marked = false;
  QObject::connect(&layer, &RedactLayerModel::tapDone, [&](bool m) {
    done = true;
    marked = m;
  });
  layer.tapAt(word.center().x() * drawn.width(), word.center().y() * drawn.height(), drawn.width(), drawn.height());
  ASSERT_TRUE(spinUntil([&] { return done; }, kEngineTimeoutMs));
  ASSERT_TRUE(marked);
  ASSERT_EQ(session_->redactions().size(), 1);
  EXPECT_TRUE(session_->redactions().first().rect.contains(word.center()));

  const QString copy = saveCopy();
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(lastTitle_, QStringLiteral("1 gebied zwart maken?"));
  const auto left = wordBoxes(copy, QStringLiteral("Jansen"));
  EXPECT_EQ(left.size(), 2);  // page 1's two remain
  for (const auto& [page, box] : left) EXPECT_EQ(page, 0);
  const QString page3 = QString::fromUtf8(
      run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3"), copy, QStringLiteral("-")}).out);
  EXPECT_FALSE(page3.contains(QStringLiteral("Jansen")));
  EXPECT_TRUE(page3.contains(QStringLiteral("Utrecht")));
  EXPECT_EQ(fileBytes(original_), originalBytes_);
}

TEST_F(RedactionOnTheRealCore, ARefusedRedactionKeepsTheMarksAndTheFile) {
  // A mark on a page the document does not have reaches the core, which
  // refuses the redaction.
  app::EditSessionProbe::redactions(*session_).append(app::RedactionMark(7, QRectF(0.1, 0.1, 0.2, 0.05)));
  app::EditSessionProbe::redactions(*session_).append(app::RedactionMark(8, QRectF(0.1, 0.1, 0.2, 0.05)));
  auto saved = session_->save();
  ASSERT_TRUE(waitFor(saved, kEngineTimeoutMs));
  const std::exception_ptr failure = app::failureOf(saved);
  ASSERT_TRUE(failure);
  EXPECT_FALSE(app::failureText(failure).isEmpty());
  EXPECT_EQ(session_->redactions().size(), 2);
  EXPECT_TRUE(session_->dirty());
  EXPECT_EQ(fileBytes(original_), originalBytes_);
  auto search = searchFor(QStringLiteral("Jansen"));
  EXPECT_EQ(search->count(), 3);  // nothing was removed
}

}  // namespace
}  // namespace folvane::test
