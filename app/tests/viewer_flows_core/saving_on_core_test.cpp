// The viewer's save flows on the real core: what reaches the file, checked
// with independent tools (pdftotext, qpdf, pdfsig).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "core/edit_session/session_errors.h"
#include "core/viewer/viewer_state.h"
#include "edit_session_saving/placements_fixture.h"
#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "support/await.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/viewer_on_core.h"

namespace folvane::app {
namespace {

using test::checkMarkAt;
using test::signatureAt;
using test::textBox;

// Single quotes make the shell take a name such as "report (getekend).pdf", with its space and
// parentheses, as one argument. The path itself must hold no single quote.
std::string quoted(const QString& path) { return "'" + path.toStdString() + "'"; }

// Runs the save flows without a user: every dialog is answered at once with a fixed yes and
// logged, so a test can compare which questions came and in what order. A test calls open() before
// anything else, because that fills doc_ and viewer_ and installs the answers.
class FlowsOnCore : public ::testing::Test {
 protected:
  void SetUp() override {
    folvane::test::startEngine();
    // A fatal failure or skip inside startEngine() only leaves that function, so it is looked at
    // here before SetUp goes on.
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
  }

  void open(const QString& name, const folvane::test::PdfRecipe& recipe) {
    ASSERT_NO_FATAL_FAILURE(test::openViewerOnCore(dir_, name, recipe, doc_, viewer_, notices_,
                                                    [this](const RecentFile& file) { recent_.append(file); }));
    ViewerFlowDialogs d;
    d.signature = [this](bool) { asked_.append("signature"); return test::succeeded(std::optional(SignatureChoice::unlock)); };
    d.confirmOverwriteSigned = [this](const QString&) {
      asked_.append("overwrite");
      return test::succeeded(std::optional(OverwriteSignedChoice::overwrite));
    };
    d.seal = [this](bool) { asked_.append("seal"); return test::succeeded(std::optional(true)); };
    d.sealFailed = [this](const QString&) { asked_.append("sealFailed"); return test::succeeded(true); };
    // Accepts the proposal as it stands: the answer is the proposed name in the proposed folder,
    // so a wrong proposal also shows up as a wrong target file.
    d.saveLocation = [this](const QString&, const QString& folder, const QString& name, const QString&) {
      asked_.append("save");
      proposed_.append(name);
      folders_.append(folder);
      return test::succeeded(std::optional<ChosenFile>(QUrl::fromLocalFile(QDir(folder).filePath(name))));
    };
    viewer_->flows()->setDialogs(d);
  }

  EditSession& session() { return *viewer_->session(); }
  // The placement goes straight into the session's list through the probe, so changed() has to be
  // emitted by hand for listeners to learn of it.
  void place(PlacementPtr p) {
    EditSessionProbe::placements(session()).append(std::move(p));
    emit session().changed();
  }
  // Only proves that the flow ended in time. How it ended is read afterwards from notices_ and
  // asked_.
  void run(QFuture<void> flow) {
    ASSERT_TRUE(folvane::test::waitFor(flow, folvane::test::kEngineTimeoutMs));
    folvane::test::settle();
  }
  // Asked of the document each time, since Save as moves it to the new file.
  QString path() const { return doc_->path(); }

  // Declared first and so destroyed last: the folder outlives the document and viewer that use it.
  QTemporaryDir dir_;
  std::shared_ptr<PdfDocument> doc_;
  std::unique_ptr<ViewerState> viewer_;
  QStringList notices_;
  QStringList asked_;
  QStringList proposed_;
  QStringList folders_;
  QList<RecentFile> recent_;
};

TEST_F(FlowsOnCore, TextBoxAndCheckMarkReachTheFile) {
  open(QStringLiteral("brief.pdf"), {});
  place(textBox(0, QStringLiteral("Geachte heer")));
  place(checkMarkAt(0));
  run(viewer_->flows()->saveFlow());
  ASSERT_EQ(notices_, QStringList{"Opgeslagen in brief.pdf"});
  EXPECT_FALSE(session().dirty());
  // The "-" sends the text to standard output. Both the new text and the page's own "Hallo wereld"
  // must be in it, so a save that dropped the old content fails.
  const auto text = folvane::test::run_tool("pdftotext " + quoted(path()) + " -");
  EXPECT_NE(text.output.find("Geachte heer"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Hallo wereld"), std::string::npos) << text.output;
  // qpdf exits with 0 only when it finds neither errors nor warnings.
  EXPECT_EQ(folvane::test::run_tool("qpdf --check " + quoted(path())).status, 0);
  EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*folvane-tmp*")}, QDir::Files).isEmpty());
}

TEST_F(FlowsOnCore, UnlockedSignedFileIsSavedWithoutItsSignature) {
  folvane::test::PdfRecipe recipe;
  recipe.signature = folvane::test::SignatureField::merged;
  open(QStringLiteral("ondertekend.pdf"), recipe);
  ASSERT_TRUE(session().canRemoveSignatures());
  // Shows that the signature is there to begin with; without this, its absence after the save
  // would prove nothing.
  const auto before = folvane::test::run_tool("pdfsig " + quoted(path()));
  ASSERT_NE(before.output.find("Signature #1"), std::string::npos) << before.output;

  // Has to finish before the placement is added: this step asks the "signature" question, and the
  // fixture answers with unlock.
  QFuture<bool> editable = viewer_->flows()->ensureEditable();
  ASSERT_TRUE(folvane::test::waitFor(editable));
  ASSERT_TRUE(editable.result());
  place(checkMarkAt(0));
  run(viewer_->flows()->saveFlow());
  EXPECT_EQ(asked_, (QStringList{"signature", "overwrite"}));
  ASSERT_EQ(notices_.last(), "Opgeslagen in ondertekend.pdf");
  const auto after = folvane::test::run_tool("pdfsig " + quoted(path()));
  EXPECT_EQ(after.output.find("Signature #1"), std::string::npos) << after.output;
  EXPECT_EQ(folvane::test::run_tool("qpdf --check " + quoted(path())).status, 0);

  // A second save in this viewer does not warn again.
  place(checkMarkAt(0));
  run(viewer_->flows()->saveFlow());
  // asked_ is not cleared between the saves, so one "overwrite" counts for both together.
  EXPECT_EQ(asked_.count("overwrite"), 1);
}

TEST_F(FlowsOnCore, LockWithoutSealWhenTheServerFails) {
  open(QStringLiteral("contract.pdf"), {});
  // Set to sign first, so that finding the read tool after the save shows that the flow switched
  // it back.
  viewer_->setTool(ViewerTool::sign);
  place(signatureAt(0));
  run(viewer_->flows()->saveFlow());
  // Both answers are yes: first to sealing, then, once that failed, to going on without a seal.
  EXPECT_EQ(asked_, (QStringList{"seal", "sealFailed"}));
  ASSERT_EQ(notices_.last(), "Vergrendeld (zonder zegel) en opgeslagen in contract.pdf");
  EXPECT_EQ(viewer_->tool(), ViewerTool::read);
  EXPECT_EQ(viewer_->flows()->wideBanner()["kind"], "lock");
  // The lock is checked in the file itself: qpdf reports AESv3, the 256-bit AES method, for an
  // encrypted file.
  const auto encryption = folvane::test::run_tool("qpdf --show-encryption " + quoted(path()));
  EXPECT_NE(encryption.output.find("AESv3"), std::string::npos) << encryption.output;
}

TEST_F(FlowsOnCore, SaveAsProposesTheSignedNameAndLeavesNoTemporaryFile) {
  // The capitals matter: the extension must be recognised in any case and replaced, giving "report
  // (getekend).pdf" and not "report.PDF (getekend).pdf".
  open(QStringLiteral("report.PDF"), {});
  place(checkMarkAt(0));
  run(viewer_->flows()->saveAsFlow());
  ASSERT_EQ(proposed_, QStringList{"report (getekend).pdf"});
  EXPECT_EQ(folders_, QStringList{QDir(dir_.path()).absolutePath()});
  const QString target = dir_.filePath("report (getekend).pdf");
  EXPECT_EQ(notices_.last(), "Opgeslagen als report (getekend).pdf");
  // From here the viewer works on the copy: path, title and the recent files entry all name the
  // new file.
  EXPECT_EQ(doc_->path(), target);
  EXPECT_EQ(viewer_->title(), "report (getekend).pdf");
  ASSERT_EQ(recent_.size(), 1);
  EXPECT_EQ(recent_[0].path, target);
  EXPECT_EQ(folvane::test::run_tool("qpdf --check " + quoted(target)).status, 0);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);  // the original and the copy
}

}  // namespace
}  // namespace folvane::app
