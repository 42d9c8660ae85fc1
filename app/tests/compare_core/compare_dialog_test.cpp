// The comparison dialog's state on the real core: picking, passwords,
// closing while reading, the reading status, blank pages, and the marks of
// the added words against pdftotext's word boxes.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "bridge/api/search.h"
#include "compare/ghostscript_pages.h"
#include "core/compare/compare_dialog_state.h"
#include "core/files/raw_file_names.h"
#include "edit_session_saving/placements_fixture.h"
#include "support/await.h"
#include "support/qt_app.h"
#include "support/raw_named_files.h"
#include "support/real_core.h"

namespace folvane::test {
namespace {

using app::CompareDialogState;
using app::EditSession;
using app::PdfComparison;
using app::PdfDocument;
using app::PickedFile;

// Answers each pick with the next entry (nothing: cancelled).
class ScriptedPicker : public app::FilePicker {
 public:
  QList<QList<PickedFile>> answers;
  QStringList titles;
  QFuture<QList<PickedFile>> pickFiles(const QString& title, const QString& extension, bool multiple) override {
    titles << title;
    EXPECT_EQ(extension, "pdf");
    EXPECT_FALSE(multiple);
    return app::test::succeeded(answers.isEmpty() ? QList<PickedFile>() : answers.takeFirst());
  }
};

class CompareDialogCore : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
    picker_ = std::make_shared<ScriptedPicker>();
    state_.setPicker(picker_);
    state_.setPasswordAsker([this](bool retry) {
      retries_ << retry;
      return app::test::succeeded(passwords_.isEmpty() ? std::optional<QString>() : passwords_.takeFirst());
    });
    QObject::connect(&state_, &CompareDialogState::changed, [this] {
      if (statuses_.isEmpty() || statuses_.last() != state_.status()) statuses_ << state_.status();
    });
  }

  QString write(const QString& name, const std::vector<QStringList>& pages) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(writeGhostscriptPdf(path, pages));
    return path;
  }

  // Opens the older document as the viewer would and gives the dialog its session.
  void openOlder(const QString& path) {
    auto future = PdfDocument::openFile(path);
    ASSERT_TRUE(waitFor(future, kEngineTimeoutMs));
    ASSERT_FALSE(failureOf(future));
    older_ = future.result();
    session_ = std::make_unique<EditSession>(older_.get(), false);
    state_.setSession(session_.get());
  }

  void pick(const QString& path) { picker_->answers << QList<PickedFile>{app::QmlFilePicker::fromLocalPath(path)}; }

  bool runToEnd() {
    auto attempt = state_.runAttempt();
    return waitFor(attempt, kEngineTimeoutMs);
  }

  static std::vector<QStringList> pagesOf(std::initializer_list<QStringList> pages) { return pages; }

  QTemporaryDir dir_;
  std::shared_ptr<ScriptedPicker> picker_;
  QList<std::optional<QString>> passwords_;
  QList<bool> retries_;
  QStringList statuses_;
  CompareDialogState state_;
  std::shared_ptr<PdfDocument> older_;
  std::unique_ptr<EditSession> session_;
};

bool isOpenInCore(quint32 handle) {
  auto words = app::api::pdfPageWords(handle, 0);
  waitFor(words, kEngineTimeoutMs);
  return !failureOf(words);
}

TEST_F(CompareDialogCore, CancellingThePickerLeavesNothingShownAndNoError) {
  openOlder(write("oud.pdf", pagesOf({{"een", "twee"}})));
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(picker_->titles, QStringList{"Nieuwe PDF kiezen om te vergelijken"});
  EXPECT_EQ(state_.result(), nullptr);
  EXPECT_EQ(state_.error(), QString());
  EXPECT_FALSE(state_.busy());
}

TEST_F(CompareDialogCore, ReadingCountsPagesOfBothDocumentsThenDetermines) {
  openOlder(write("oud.pdf", pagesOf({{"a", "b"}, {"c"}, {"d"}})));
  pick(write("nieuw.pdf", pagesOf({{"a", "b"}, {"c", "x"}, {"d"}, {"e"}})));
  ASSERT_TRUE(runToEnd());
  ASSERT_NE(state_.result(), nullptr) << state_.error().toStdString();
  QStringList expected{"PDF kiezen…", "Geopende PDF voorbereiden…"};
  for (int i = 1; i <= 7; ++i) expected << QStringLiteral("Tekst lezen: %1 van 7 pagina’s").arg(i);
  expected << "Verschillen bepalen…";
  EXPECT_EQ(statuses_, expected);
  EXPECT_EQ(state_.result()->added(), 2);
  EXPECT_EQ(state_.result()->removed(), 0);
  EXPECT_TRUE(state_.result()->newDocument()->path().endsWith("nieuw.pdf"));
  EXPECT_EQ(state_.result()->oldDocument()->name(), "oud.pdf");
  EXPECT_NE(state_.result()->oldDocument()->handle(), older_->handle()) << "a copy, never the open document";
  EXPECT_FALSE(older_->isClosed());
  EXPECT_FALSE(session_->dirty());

  // Another comparison replaces the first, whose documents then close.
  const quint32 firstOld = state_.result()->oldDocument()->handle();
  pick(dir_.filePath("nieuw.pdf"));
  ASSERT_TRUE(runToEnd());
  spinUntil([&] { return !isOpenInCore(firstOld); }, kEngineTimeoutMs);
  EXPECT_FALSE(isOpenInCore(firstOld));
  EXPECT_TRUE(isOpenInCore(state_.result()->oldDocument()->handle()));
  EXPECT_TRUE(isOpenInCore(older_->handle()));
}

TEST_F(CompareDialogCore, WrongPasswordAsksAgainAndCancellingShowsNoError) {
  openOlder(write("oud.pdf", pagesOf({{"a"}})));
  const QString plain = write("plain.pdf", pagesOf({{"geheim"}}));
  const QString locked = dir_.filePath("beveiligd.pdf");
  ASSERT_TRUE(runTool("qpdf", {"--encrypt", "juist", "eigenaar", "256", "--", plain, locked}));
  pick(locked);
  passwords_ = {QString("fout")};  // then cancelled
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(retries_, (QList<bool>{false, true}));
  EXPECT_EQ(state_.result(), nullptr);
  EXPECT_EQ(state_.error(), QString());

  pick(locked);
  passwords_ = {QString("fout"), QString("juist")};
  retries_.clear();
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(retries_, (QList<bool>{false, true}));
  ASSERT_NE(state_.result(), nullptr);
  EXPECT_EQ(state_.result()->added(), 1);
}

TEST_F(CompareDialogCore, OtherOpeningErrorsAreShownAndKeepTheShownComparison) {
  openOlder(write("oud.pdf", pagesOf({{"a"}})));
  const QString broken = dir_.filePath("kapot.pdf");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.7\ngeen pdf\n");
  file.close();
  pick(broken);
  ASSERT_TRUE(runToEnd());
  EXPECT_TRUE(state_.error().startsWith("Vergelijken mislukt: ")) << state_.error().toStdString();
  EXPECT_EQ(state_.result(), nullptr);
  EXPECT_FALSE(state_.busy());
}

TEST_F(CompareDialogCore, ClosingWhileReadingClosesBothDocumentsWithoutError) {
  std::vector<QStringList> many(30, QStringList{"woord", "na", "woord"});
  openOlder(write("oud.pdf", many));
  pick(write("nieuw.pdf", many));
  // Collect the documents as reading starts, then close the dialog.
  QList<quint32> handles;
  QObject::connect(&state_, &CompareDialogState::changed, [&] {
    if (state_.status() == "Tekst lezen: 3 van 60 pagina’s" && !state_.closed()) state_.close();
  });
  auto attempt = state_.runAttempt();
  ASSERT_TRUE(waitFor(attempt, kEngineTimeoutMs));
  EXPECT_TRUE(state_.closed());
  EXPECT_EQ(state_.result(), nullptr);
  EXPECT_EQ(state_.error(), QString());
  EXPECT_FALSE(statuses_.contains("Tekst lezen: 4 van 60 pagina’s")) << "reading stops before the next page";
  // Handles are given out in order: the chosen file, then the copy, right
  // after the open document's. Neither is still open; the open one is.
  spinUntil([&] { return !isOpenInCore(older_->handle() + 1) && !isOpenInCore(older_->handle() + 2); },
            kEngineTimeoutMs);
  EXPECT_FALSE(isOpenInCore(older_->handle() + 1));
  EXPECT_FALSE(isOpenInCore(older_->handle() + 2));
  EXPECT_TRUE(isOpenInCore(older_->handle()));
}

TEST_F(CompareDialogCore, AnUnsavedTextBoxIsComparedWhileTheOpenDocumentStaysAsItWas) {
  const QString path = write("oud.pdf", pagesOf({{"een", "twee", "drie"}}));
  openOlder(path);
  app::EditSessionProbe::placements(*session_).append(app::test::textBox(0, "Nieuwe regel tekst"));
  ASSERT_TRUE(session_->dirty());
  pick(path);  // the file as it is on disk
  ASSERT_TRUE(runToEnd());
  ASSERT_NE(state_.result(), nullptr) << state_.error().toStdString();
  QStringList removed;
  for (const app::CompareRun& run : state_.result()->comparison().runs)
    if (run.kind == app::CompareKind::removed)
      for (const app::CompareToken& t : run.tokens) removed << t.text;
  // The open document is the older side: its text box's words are the
  // difference against the file on disk.
  EXPECT_EQ(removed, (QStringList{"Nieuwe", "regel", "tekst"}));
  EXPECT_EQ(state_.result()->added(), 0);
  EXPECT_TRUE(session_->dirty());
  EXPECT_EQ(session_->placements().size(), 1) << "the text box is still pending";
  auto words = app::api::pdfPageWords(older_->handle(), 0);
  ASSERT_TRUE(waitFor(words, kEngineTimeoutMs));
  EXPECT_EQ(words.result().size(), 3) << "nothing was written into the open document";
  EXPECT_TRUE(isOpenInCore(older_->handle()));
}

TEST_F(CompareDialogCore, ScannedPageIsBlankAndWithoutOtherChangesNoDifference) {
  openOlder(write("oud.pdf", pagesOf({{"tekst"}, {}})));
  pick(write("nieuw.pdf", pagesOf({{"tekst"}, {}})));
  ASSERT_TRUE(runToEnd());
  ASSERT_NE(state_.result(), nullptr);
  EXPECT_TRUE(state_.result()->hasBlankPages());
  EXPECT_FALSE(state_.result()->hasChanges());
  EXPECT_EQ(state_.result()->comparison().blankOldPages, QList<int>{1});
}

TEST_F(CompareDialogCore, BytesFromThePickerOpenUnderTheirName) {
  openOlder(write("oud.pdf", pagesOf({{"a"}})));
  QFile file(write("nieuw.pdf", pagesOf({{"a", "b"}})));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  picker_->answers << QList<PickedFile>{PickedFile{"uit het net.pdf", std::nullopt, file.readAll()}};
  ASSERT_TRUE(runToEnd());
  ASSERT_NE(state_.result(), nullptr) << state_.error().toStdString();
  EXPECT_EQ(state_.result()->newDocument()->name(), "uit het net.pdf");
  EXPECT_FALSE(state_.result()->newDocument()->hasPath());
}

// A file whose name is no valid UTF-8, as the chooser hands it on: the
// comparison reads that very file (not one whose name is that name read as
// text), shows it under its name with replacement characters and keeps no
// path for it. Its added words are those pdftotext finds beyond the older.
TEST_F(CompareDialogCore, AFileWhoseNameIsNoUtf8IsComparedByItsBytes) {
  openOlder(write("oud.pdf", pagesOf({{"een", "twee"}})));
  const QString newer = write("nieuw.pdf", pagesOf({{"een", "twee", "drie", "vier"}}));
  const auto wordCount = [](const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified().split(u' ').size();
  };
  const qsizetype added = wordCount(newer) - wordCount(older_->path());
  ASSERT_EQ(added, 2);
  RawNamedFiles files(dir_.path());
  const QByteArray raw = files.path("\xff nieuw.pdf");
  ASSERT_EQ(::rename(QFile::encodeName(newer).constData(), raw.constData()), 0);
  files.adopt(raw);
  write("\uFFFD nieuw.pdf", pagesOf({{"een"}}));
  const std::optional<PickedFile> picked = PickedFile::fromUrl(app::fileUrlOfBytes(raw));
  ASSERT_TRUE(picked.has_value());
  picker_->answers << QList<PickedFile>{*picked};
  ASSERT_TRUE(runToEnd());
  ASSERT_NE(state_.result(), nullptr) << state_.error().toStdString();
  EXPECT_EQ(state_.result()->added(), added);
  EXPECT_EQ(state_.result()->removed(), 0);
  EXPECT_EQ(state_.result()->newDocument()->name(), QStringLiteral("\uFFFD nieuw.pdf"));
  // Kept by the bytes of its name, never by the descriptor that reached it.
  ASSERT_TRUE(state_.result()->newDocument()->hasPath());
  EXPECT_EQ(state_.result()->newDocument()->file()->bytes(), raw);

  // Gone before it was chosen: said under its shown name.
  picker_->answers << QList<PickedFile>{*PickedFile::fromUrl(app::fileUrlOfBytes(files.path("\xfe weg.pdf")))};
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(state_.error(), QStringLiteral("Vergelijken mislukt: ") + dir_.path() +
                                QStringLiteral("/\uFFFD weg.pdf: Het bestand bestaat niet (meer)."));
}

// The oracle documents through the core: changed words as outside tools see
// them, and the added words' marks on pdftotext's boxes.
TEST_F(CompareDialogCore, OracleDocumentsMarksAgreeWithPdftotextBoxes) {
  const OracleDocuments docs = oracleDocuments();
  openOlder(write("oud.pdf", docs.oldPages));
  const QString newPath = write("nieuw.pdf", docs.newPages);
  pick(newPath);
  ASSERT_TRUE(runToEnd());
  const PdfComparison* result = state_.result();
  ASSERT_NE(result, nullptr) << state_.error().toStdString();
  EXPECT_EQ(result->added(), docs.replacements.size() + docs.inserted.size() + docs.newPageWords.size());
  EXPECT_EQ(result->removed(), docs.replaced.size() + docs.removedPageWords.size());

  const auto boxes = pdftotextBoxes(newPath);
  ASSERT_TRUE(boxes);
  const QStringList addedWords = docs.replacements + docs.inserted + docs.newPageWords;
  int checked = 0;
  for (const ToolWordBox& box : *boxes) {
    if (!addedWords.contains(box.word)) continue;
    const QSizeF size = result->newDocument()->pageSize(box.page);
    const QList<QRectF> marks = result->marks(false, box.page);
    const bool found = std::any_of(marks.begin(), marks.end(), [&](const QRectF& m) {
      // Sides and bottom within 1 pt. The core's word boxes reach up to the
      // font's ascent, pdftotext's to its capital height (2.5 pt lower at
      // 11 pt Helvetica): the top is at most 3 pt higher, never lower.
      const double top = m.top() * size.height();
      return std::abs(m.left() * size.width() - box.xMin) <= 1 && std::abs(m.right() * size.width() - box.xMax) <= 1 &&
             top <= box.yMin + 1 && top >= box.yMin - 3 && std::abs(m.bottom() * size.height() - box.yMax) <= 1;
    });
    QString seen;
    for (const QRectF& m : marks)
      seen += QStringLiteral(" [%1 %2 %3 %4]").arg(m.left() * size.width()).arg(m.top() * size.height())
                  .arg(m.right() * size.width()).arg(m.bottom() * size.height());
    EXPECT_TRUE(found) << box.word.toStdString() << " on page " << box.page << ": " << box.xMin << " " << box.yMin
                       << " " << box.xMax << " " << box.yMax << " against" << seen.toStdString();
    ++checked;
  }
  EXPECT_EQ(checked, addedWords.size());
  // Every added mark belongs to an added word: no more marks than words.
  int markCount = 0;
  for (int p = 0; p < result->newDocument()->pageCount(); ++p) markCount += result->marks(false, p).size();
  EXPECT_EQ(markCount, addedWords.size());
}

}  // namespace
}  // namespace folvane::test
