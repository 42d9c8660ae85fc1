// The questions of the viewer's save, lock and document flows on the running
// program's screen (offscreen): the commands are given as the user gives
// them (keys, the tool choice, the toolbar) and answered in the dialogs the
// viewer shows; what reaches the file is checked with qpdf and pdfsig.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "flow_questions_core/question_probe.h"
#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

class ProgramQuestions : public ::testing::Test {
 protected:
  void TearDown() override {
    delete window_.data();
    engine_.reset();
  }

  // The program showing `name`, made from `recipe`.
  void open(const QString& name, const PdfRecipe& recipe = {}) {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("docs")));
    path_ = home_.filePath(QStringLiteral("docs/") + name);
    const bridge::Bytes bytes = make_pdf(recipe);
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    file.close();
    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {path_}, 1360, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
          QQuickItem* page = findItem(window_, "pageImage-0");
          return page && page->property("hasImage").toBool();
        },
        30000))
        << "the first page was not drawn";
    QQuickItem* viewer = findItem(window_, "viewer");
    ASSERT_NE(viewer, nullptr);
    state_ = viewer->property("viewerState").value<QObject*>();
    ASSERT_NE(state_, nullptr);
    session_ = state_->property("session").value<QObject*>();
    ASSERT_NE(session_, nullptr);
    dialogs_ = state_->property("flows").value<QObject*>()->property("dialogs").value<QObject*>();
    ASSERT_NE(dialogs_, nullptr);
    QTest::qWait(350);  // the viewer's fade-in
  }

  void placeMark() {
    QMetaObject::invokeMethod(session_, "armMark", Q_ARG(int, 0));
    QString placed;
    QMetaObject::invokeMethod(session_, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                              Q_ARG(double, 0.5), Q_ARG(double, 0.4));
    ASSERT_FALSE(placed.isEmpty());
    placed_ = placed;
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window_, k, mods); }
  bool dirty() const { return session_->property("dirty").toBool(); }
  // A closed question keeps the window's keys until its closing has ended.
  bool gone(const char* name) {
    return spinUntil([&] { return shownObject(window_, name) == nullptr; }, 5000);
  }
  void settleFor(int ms) { spinUntil([] { return false; }, ms); }
  int openQuestions() const { return dialogs_->property("openQuestions").toInt(); }
  QString notice() const {
    QQuickItem* bar = findItem(window_, "viewerNotice");
    return bar ? bar->property("text").toString() : QString();
  }
  QObject* saveDialog() const { return shownObject(window_, "flowSaveDialog"); }
  QString folderUrl() const { return QUrl::fromLocalFile(QFileInfo(path_).absolutePath()).toString(); }

  QTemporaryDir home_;
  QString path_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QObject* state_ = nullptr;
  QObject* session_ = nullptr;
  QObject* dialogs_ = nullptr;
  QString placed_;
};

// A text box typed with the text tool and a check mark placed with the check
// tool, then Ctrl+S: the notice names the file, the text is in it, the file
// passes qpdf's check and no temporary file stays beside it.
TEST_F(ProgramQuestions, TextBoxAndCheckMarkAreSavedByCtrlS) {
  open(QStringLiteral("brief.pdf"));
  if (HasFatalFailure()) return;
  auto onPage = [&](double fx, double fy) {
    QQuickItem* page = findItem(window_, "pageImage-0");
    return page->mapToScene(QPointF(fx * page->width(), fy * page->height())).toPoint();
  };
  auto typing = [&] {
    QQuickItem* field = findItem(window_, "placementTextField");
    return field && field->hasActiveFocus();
  };
  key(Qt::Key_T);
  ASSERT_TRUE(spinUntil([&] { return state_->property("tool").toString() == "text"; }, 5000));
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, onPage(0.3, 0.6));
  ASSERT_TRUE(spinUntil(typing, 5000)) << "typing did not start";
  for (const char c : std::string("Geachte heer")) QTest::keyClick(window_, c);
  key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return !typing(); }, 5000));
  key(Qt::Key_K);
  ASSERT_TRUE(spinUntil([&] { return state_->property("tool").toString() == "check"; }, 5000));
  settleFor(450);  // clear of the click that ended typing
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, onPage(0.6, 0.3));
  ASSERT_TRUE(spinUntil([&] { return session_->property("pendingCount").toInt() == 2; }, 5000))
      << session_->property("pendingCount").toInt();

  key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return notice() == "Opgeslagen in brief.pdf"; }, 30000)) << notice().toStdString();
  EXPECT_FALSE(dirty());
  EXPECT_EQ(openQuestions(), 0);
  const auto text = run_tool("pdftotext " + shellQuoted(path_) + " -");
  EXPECT_NE(text.output.find("Geachte heer"), std::string::npos) << text.output;
  EXPECT_EQ(run_tool("qpdf --check " + shellQuoted(path_)).status, 0);
  EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files), QStringList{"brief.pdf"});
}

// Ctrl+Shift+S opens the save dialog in the document's folder with the
// proposed name; dismissing it writes nothing, choosing a file writes the
// document with its new mark there and leaves the original alone.
TEST_F(ProgramQuestions, SaveAsWritesTheChosenFileAndADismissalWritesNothing) {
  open(QStringLiteral("brief.pdf"));
  if (HasFatalFailure()) return;
  placeMark();
  const QByteArray original = readAll(path_);

  key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = saveDialog()) != nullptr; }, 5000)) << "no save dialog";
  EXPECT_EQ(dialog->property("title").toString(), "Opslaan als");
  EXPECT_EQ(dialog->property("currentFolder").toUrl().toString(), folderUrl());
  EXPECT_TRUE(dialog->property("selectedFile").toUrl().toLocalFile().endsWith("/brief (getekend).pdf"))
      << dialog->property("selectedFile").toUrl().toString().toStdString();
  QMetaObject::invokeMethod(dialog, "reject");
  ASSERT_TRUE(spinUntil([&] { return openQuestions() == 0; }, 5000)) << "the dismissal was not answered";
  EXPECT_TRUE(dirty());
  EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files), QStringList{"brief.pdf"});

  key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(spinUntil([&] { return (dialog = saveDialog()) != nullptr; }, 5000)) << "no save dialog";
  // The proposed file is taken (the dialog's own field holds the name).
  const QString target = QFileInfo(path_).absolutePath() + QStringLiteral("/brief (getekend).pdf");
  QMetaObject::invokeMethod(dialog, "accept");
  ASSERT_TRUE(spinUntil([&] { return notice() == "Opgeslagen als brief (getekend).pdf"; }, 30000))
      << notice().toStdString();
  EXPECT_EQ(openQuestions(), 0);
  EXPECT_FALSE(dirty());
  EXPECT_EQ(run_tool("qpdf --check " + shellQuoted(target)).status, 0);
  EXPECT_EQ(readAll(path_), original) << "the original was changed";
  EXPECT_NE(readAll(target), original);
  EXPECT_EQ(state_->property("documentName").toString(), "brief (getekend).pdf") << "the viewer follows the new file";
}

// A signed file: choosing an editing tool asks to take the signature off;
// Ctrl+S then warns before overwriting the signed original. "Kopie opslaan"
// goes to the save dialog; "Toch overschrijven" writes over the file, which
// is then no longer signed.
TEST_F(ProgramQuestions, SignedFileUnlockThenBothAnswersOfTheOverwriteWarning) {
  PdfRecipe recipe;
  recipe.signature = SignatureField::merged;
  open(QStringLiteral("ondertekend.pdf"), recipe);
  if (HasFatalFailure()) return;
  ASSERT_NE(run_tool("pdfsig " + shellQuoted(path_)).output.find("Signature #1"), std::string::npos);

  QMetaObject::invokeMethod(state_, "chooseTool", Q_ARG(QString, QStringLiteral("check")));
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = shownObject(window_, "signatureDialog")) != nullptr; }, 5000));
  EXPECT_EQ(dialog->property("title").toString(), "Ondertekend document bewerken?");
  ASSERT_TRUE(clickChoice(window_, "Handtekening eraf en bewerken"));
  ASSERT_TRUE(gone("signatureDialog"));
  ASSERT_TRUE(spinUntil([&] { return state_->property("tool").toString() == "check"; }, 5000))
      << state_->property("tool").toString().toStdString();
  placeMark();
  const QByteArray signedBytes = readAll(path_);

  struct Step {
    const char* answer;
    bool saveDialogShown;
  };
  for (const Step step : {Step{"Kopie opslaan", true}, Step{"Toch overschrijven", false}}) {
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return (dialog = shownObject(window_, "overwriteSignedDialog")) != nullptr; }, 5000))
        << "no overwrite warning before " << step.answer;
    EXPECT_EQ(dialog->property("title").toString(), "Ondertekend origineel overschrijven?");
    EXPECT_TRUE(dialog->property("message").toString().startsWith("ondertekend.pdf is digitaal ondertekend."));
    ASSERT_TRUE(clickChoice(window_, step.answer));
    ASSERT_TRUE(gone("overwriteSignedDialog"));
    if (step.saveDialogShown) {
      QObject* save = nullptr;
      ASSERT_TRUE(spinUntil([&] { return (save = saveDialog()) != nullptr; }, 5000)) << "copy: no save dialog";
      EXPECT_TRUE(save->property("selectedFile").toUrl().toLocalFile().endsWith("/ondertekend (getekend).pdf"));
      QMetaObject::invokeMethod(save, "reject");
      // Gone from the screen too: while it closes it still holds the keys.
      ASSERT_TRUE(spinUntil([&] { return openQuestions() == 0 && saveDialog() == nullptr; }, 5000));
      EXPECT_EQ(readAll(path_), signedBytes) << "the signed original was written";
      EXPECT_TRUE(dirty());
    }
  }
  ASSERT_TRUE(spinUntil([&] { return notice() == "Opgeslagen in ondertekend.pdf"; }, 30000)) << notice().toStdString();
  EXPECT_EQ(run_tool("pdfsig " + shellQuoted(path_)).output.find("Signature #1"), std::string::npos);
  EXPECT_EQ(run_tool("qpdf --check " + shellQuoted(path_)).status, 0);
}

// The signature question's other answer: a dismissal keeps the signature
// and the tool.
TEST_F(ProgramQuestions, SignatureQuestionDismissedKeepsTheDocumentSigned) {
  PdfRecipe recipe;
  recipe.signature = SignatureField::merged;
  open(QStringLiteral("ondertekend.pdf"), recipe);
  if (HasFatalFailure()) return;
  QMetaObject::invokeMethod(state_, "chooseTool", Q_ARG(QString, QStringLiteral("check")));
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = shownObject(window_, "signatureDialog")) != nullptr; }, 5000));
  ASSERT_TRUE(clickChoice(window_, "Annuleren"));
  ASSERT_TRUE(spinUntil([&] { return openQuestions() == 0; }, 5000));
  EXPECT_EQ(state_->property("tool").toString(), "read");
  EXPECT_TRUE(session_->property("digitallySigned").toBool());
}

// The toolbar's compare button opens the comparison over the viewer; once
// it is closed the question is answered.
TEST_F(ProgramQuestions, CompareOpensTheComparison) {
  open(QStringLiteral("brief.pdf"));
  if (HasFatalFailure()) return;
  QQuickItem* button = findItem(window_, "compareButton");
  ASSERT_NE(button, nullptr);
  QMetaObject::invokeMethod(button, "clicked");
  QObject* compare = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (compare = shownOfClass(window_, "CompareDialog")) != nullptr; }, 5000))
      << "the comparison did not open";
  // Closed (by the user, or by itself when its first file choice is
  // cancelled), the question is answered.
  QPointer<QObject> shown(compare);
  if (shown && shown->property("visible").toBool()) QMetaObject::invokeMethod(compare, "close");
  EXPECT_TRUE(spinUntil([&] { return openQuestions() == 0; }, 5000)) << "closing did not answer";
}

// Ctrl+D duplicates the selected item and Ctrl+Z takes back the last step,
// on the viewer's editing session.
TEST_F(ProgramQuestions, UndoAndDuplicateKeysReachTheSession) {
  open(QStringLiteral("brief.pdf"));
  if (HasFatalFailure()) return;
  placeMark();
  QMetaObject::invokeMethod(session_, "select", Q_ARG(QString, placed_));
  ASSERT_FALSE(session_->property("selectedId").toString().isEmpty()) << "nothing selected to duplicate";
  ASSERT_EQ(session_->property("pendingCount").toInt(), 1);
  key(Qt::Key_D, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return session_->property("pendingCount").toInt() == 2; }, 5000))
      << "Ctrl+D did not duplicate";
  key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return session_->property("pendingCount").toInt() == 1; }, 5000))
      << "Ctrl+Z did not undo the copy";
  key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return session_->property("pendingCount").toInt() == 0; }, 5000))
      << "Ctrl+Z did not undo the placement";
  EXPECT_FALSE(dirty());
}

// Pending redaction marks: Ctrl+S asks first. "Annuleren" keeps everything;
// "Opslaan als kopie…" goes straight to the save dialog (no second question)
// and the copy has the marked text blacked out while the original keeps it.
TEST_F(ProgramQuestions, RedactionMarksAreConfirmedBeforeSaving) {
  open(QStringLiteral("brief.pdf"));
  if (HasFatalFailure()) return;
  QQmlComponent component(engine_.get());
  component.setData("import Folvane\nRedactLayerModel { page: 0; active: true }", QUrl());
  std::unique_ptr<QObject> marks(component.create());
  ASSERT_NE(marks, nullptr) << component.errorString().toStdString();
  marks->setProperty("session", QVariant::fromValue(session_));
  bool added = false;
  QMetaObject::invokeMethod(marks.get(), "beginDrag");
  QMetaObject::invokeMethod(marks.get(), "finishDrag", Q_RETURN_ARG(bool, added), Q_ARG(double, 1),
                            Q_ARG(double, 1), Q_ARG(double, 599), Q_ARG(double, 799), Q_ARG(double, 600),
                            Q_ARG(double, 800));
  ASSERT_TRUE(added);
  ASSERT_EQ(session_->property("redactionCount").toInt(), 1);
  const QByteArray original = readAll(path_);

  key(Qt::Key_S, Qt::ControlModifier);
  QObject* question = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (question = shownObject(window_, "redactSaveDialog")) != nullptr; }, 5000))
      << "no confirmation before blacking out";
  QQuickItem* cancel = findItem(window_, "redact-cancel");
  if (cancel) {
    QMetaObject::invokeMethod(cancel, "clicked");
  } else {
    QMetaObject::invokeMethod(question, "close");
  }
  ASSERT_TRUE(spinUntil([&] { return !question->property("visible").toBool(); }, 5000));
  settleFor(200);
  EXPECT_EQ(session_->property("redactionCount").toInt(), 1);
  EXPECT_EQ(saveDialog(), nullptr) << "cancelled, yet the save went on";
  EXPECT_EQ(readAll(path_), original);

  key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return (question = shownObject(window_, "redactSaveDialog")) != nullptr; }, 5000));
  QQuickItem* overwrite = findItem(window_, "redact-overwrite");
  ASSERT_NE(overwrite, nullptr);
  EXPECT_TRUE(overwrite->isVisible()) << "saving over the file is offered by Ctrl+S";
  QMetaObject::invokeMethod(findItem(window_, "redact-copy"), "clicked");
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = saveDialog()) != nullptr; }, 5000)) << "copy: no save dialog";
  EXPECT_TRUE(dialog->property("selectedFile").toUrl().toLocalFile().endsWith("/brief (zwartgemaakt).pdf"));
  const QString target = QFileInfo(path_).absolutePath() + QStringLiteral("/brief (zwartgemaakt).pdf");
  QMetaObject::invokeMethod(dialog, "accept");
  ASSERT_TRUE(spinUntil([&] { return notice() == "Opgeslagen als brief (zwartgemaakt).pdf"; }, 30000))
      << notice().toStdString();
  // Asked again, it would stay open: nobody answers it.
  EXPECT_TRUE(spinUntil([&] { return shownObject(window_, "redactSaveDialog") == nullptr; }, 3000))
      << "asked a second time";
  EXPECT_EQ(run_tool("qpdf --check " + shellQuoted(target)).status, 0);
  EXPECT_EQ(run_tool("pdftotext " + shellQuoted(target) + " -").output.find("Hallo"), std::string::npos);
  EXPECT_NE(run_tool("pdftotext " + shellQuoted(path_) + " -").output.find("Hallo"), std::string::npos);
  EXPECT_EQ(readAll(path_), original);
}

// The hint area of the toolbar: the text tool brings its style bar, the
// redaction tool its bar; other tools their hint.
TEST_F(ProgramQuestions, TextAndRedactionToolsShowTheirBarsInTheHintArea) {
  open(QStringLiteral("brief.pdf"));
  if (HasFatalFailure()) return;
  struct Case {
    const char* tool;
    const char* bar;
  };
  for (const Case c : {Case{"text", "textStyleBar"}, Case{"redact", "redactBar"}, Case{"read", nullptr}}) {
    SCOPED_TRACE(c.tool);
    QMetaObject::invokeMethod(state_, "chooseTool", Q_ARG(QString, QString::fromLatin1(c.tool)));
    ASSERT_TRUE(spinUntil([&] { return state_->property("tool").toString() == QLatin1String(c.tool); }, 5000));
    settleFor(250);  // the hint's fade
    QQuickItem* text = findItem(window_, "textStyleBar");
    QQuickItem* redact = findItem(window_, "redactBar");
    EXPECT_EQ(text && text->isVisible(), c.bar && QByteArray(c.bar) == "textStyleBar");
    EXPECT_EQ(redact && redact->isVisible(), c.bar && QByteArray(c.bar) == "redactBar");
    EXPECT_EQ(findItem(window_, "toolHint")->isVisible(), c.bar == nullptr);
  }
}

// A signed document shows its chip in the toolbar and the banner under it;
// the chip opens the signature dialog in its information form.
TEST_F(ProgramQuestions, SignedDocumentShowsTheLockChipAndBanner) {
  PdfRecipe recipe;
  recipe.signature = SignatureField::merged;
  open(QStringLiteral("ondertekend.pdf"), recipe);
  if (HasFatalFailure()) return;
  QQuickItem* chip = findItem(window_, "signatureLockChip");
  ASSERT_NE(chip, nullptr) << "no lock chip in the toolbar";
  EXPECT_TRUE(chip->isVisible());
  QQuickItem* banner = findItem(window_, "signatureBanner");
  ASSERT_NE(banner, nullptr) << "no banner under the toolbar";
  EXPECT_TRUE(banner->isVisible());
  QMetaObject::invokeMethod(chip, "clicked");
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = shownObject(window_, "signatureDialog")) != nullptr; }, 5000));
  EXPECT_EQ(dialog->property("title").toString(), "Digitaal ondertekend");
  ASSERT_TRUE(clickChoice(window_, "Sluiten"));
  EXPECT_TRUE(spinUntil([&] { return openQuestions() == 0; }, 5000));
}

}  // namespace
}  // namespace folvane::test
