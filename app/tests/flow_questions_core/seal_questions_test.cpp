// The seal questions of the save flow answered in the viewer's dialogs
// (offscreen), on the real core: a pending signature, Ctrl+S's save command,
// and a signing server that cannot seal. The viewer's model is the test's,
// so the signature can be put in the session's list directly.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/edit_session/session_errors.h"
#include "core/viewer/qml_flow_dialogs.h"
#include "core/viewer/viewer_state.h"
#include "edit_session_saving/placements_fixture.h"
#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "flow_questions_core/question_probe.h"
#include "support/await.h"
#include "support/qt_app.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/viewer_on_core.h"

namespace folvane::app {
namespace {

namespace ft = folvane::test;

using ft::clickChoice;
using ft::shellQuoted;
using ft::shownObject;
using test::signatureAt;

class SealQuestions : public ::testing::Test {
 protected:
  void SetUp() override {
    ft::startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
    engine_.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    open(QStringLiteral("contract.pdf"));
  }

  // A viewer on a new file `name` with one pending signature.
  void open(const QString& name) {
    delete window_;
    window_ = nullptr;
    viewer_.reset();
    ASSERT_NO_FATAL_FAILURE(
        test::openViewerOnCore(dir_, name, ft::PdfRecipe{}, doc_, viewer_, notices_, [](const RecentFile&) {}));

    QQmlComponent component(&engine_);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
        "ApplicationWindow { id: win; width: 900; height: 700; visible: true\n"
        "  property var flows\n"
        "  ViewerFlowDialogHost { anchors.fill: parent; flows: win.flows } }\n",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    window_ = qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("flows"), QVariant::fromValue(static_cast<QObject*>(viewer_->flows()))}}));
    ASSERT_NE(window_, nullptr) << component.errorString().toStdString();
    // Escape goes to the active window.
    window_->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    ft::settle();

    viewer_->setTool(ViewerTool::sign);
    EditSessionProbe::placements(session()).append(signatureAt(0));
    emit session().changed();
  }
  void TearDown() override {
    delete window_;
    viewer_.reset();
  }

  EditSession& session() { return *viewer_->session(); }
  QObject* waitShown(const char* name) {
    QObject* found = nullptr;
    ft::spinUntil([&] { return (found = shownObject(window_, name)) != nullptr; }, 5000);
    return found;
  }
  bool encrypted() {
    return ft::run_tool("qpdf --show-encryption " + shellQuoted(doc_->path())).output.find("AESv3") !=
           std::string::npos;
  }

  QTemporaryDir dir_;
  QQmlEngine engine_;
  std::shared_ptr<PdfDocument> doc_;
  std::unique_ptr<ViewerState> viewer_;
  QQuickWindow* window_ = nullptr;
  QStringList notices_;
};

// "Vergrendelen en opslaan" with a server that cannot seal: the failure is
// shown with the server's words; "Vergrendelen zonder zegel" locks and saves.
TEST_F(SealQuestions, LockWithoutSealAfterTheServerFailed) {
  QFuture<void> saving = viewer_->flows()->saveFlow();
  QObject* seal = waitShown("sealDialog");
  ASSERT_NE(seal, nullptr) << "no seal question";
  EXPECT_EQ(seal->property("title").toString(), "Ondertekend document vergrendelen?");
  ASSERT_TRUE(clickChoice(window_, "Vergrendelen en opslaan"));
  QObject* failed = waitShown("sealFailedDialog");
  ASSERT_NE(failed, nullptr) << "no question after the failed seal";
  EXPECT_EQ(failed->property("title").toString(), "Verzegelen lukte niet");
  EXPECT_TRUE(failed->property("message").toString().startsWith("De Kestrow-server is niet bereikbaar.\n\n"));
  ASSERT_TRUE(clickChoice(window_, "Vergrendelen zonder zegel"));
  ASSERT_TRUE(ft::waitFor(saving, ft::kEngineTimeoutMs));
  ft::settle();
  ASSERT_FALSE(notices_.isEmpty());
  EXPECT_EQ(notices_.last(), "Vergrendeld (zonder zegel) en opgeslagen in contract.pdf");
  EXPECT_EQ(viewer_->tool(), ViewerTool::read);
  EXPECT_TRUE(encrypted());
  EXPECT_EQ(ft::run_tool("qpdf --check " + shellQuoted(doc_->path())).status, 0);
}

// The seal question's other answers and dismissals: "Nog niet vergrendelen"
// saves without a lock; Escape, or dismissing the failure, saves nothing.
TEST_F(SealQuestions, OtherAnswersAndDismissals) {
  struct Case {
    const char* name;
    const char* sealAnswer;       // nullptr: Escape
    const char* sealFailedClose;  // nullptr: not asked; "": Escape
    bool saved;
  };
  const Case cases[] = {
      {"escape at the seal question", nullptr, nullptr, false},
      {"escape after the failure", "Vergrendelen en opslaan", "", false},
      {"cancel after the failure", "Vergrendelen en opslaan", "Annuleren", false},
      {"not yet", "Nog niet vergrendelen", nullptr, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file each time: a seal that failed has already put the
    // signature into the open document.
    open(QStringLiteral("contract-%1.pdf").arg(++n));
    if (HasFatalFailure()) return;
    notices_.clear();
    const QByteArray before = ft::readAll(doc_->path());
    QFuture<void> saving = viewer_->flows()->saveFlow();
    QObject* seal = waitShown("sealDialog");
    ASSERT_NE(seal, nullptr);
    if (c.sealAnswer) {
      ASSERT_TRUE(clickChoice(window_, c.sealAnswer));
    } else {
      QTest::keyClick(window_, Qt::Key_Escape);
    }
    if (c.sealFailedClose) {
      ASSERT_NE(waitShown("sealFailedDialog"), nullptr);
      // Both questions have an "Annuleren": the first one has gone.
      ASSERT_TRUE(ft::spinUntil([&] { return !shownObject(window_, "sealDialog"); }, 5000));
      if (*c.sealFailedClose) {
        ASSERT_TRUE(clickChoice(window_, c.sealFailedClose));
      } else {
        QTest::keyClick(window_, Qt::Key_Escape);
      }
    }
    ASSERT_TRUE(ft::waitFor(saving, ft::kEngineTimeoutMs));
    ft::settle();
    EXPECT_EQ(viewer_->flows()->qmlDialogs()->openQuestions(), 0);
    if (c.saved) {
      EXPECT_EQ(notices_.last(), QStringLiteral("Opgeslagen in contract-%1.pdf").arg(n));
      EXPECT_FALSE(session().dirty());
      EXPECT_FALSE(encrypted());
    } else {
      EXPECT_TRUE(session().dirty());
      EXPECT_EQ(ft::readAll(doc_->path()), before) << "written although the question was not answered";
    }
  }
}

// A seal that failed and was cancelled has already written the signature
// into the open document; the next save still offers the seal, and locking
// then writes the signed document.
TEST_F(SealQuestions, ACancelledFailedSealIsOfferedAgain) {
  struct Case {
    const char* name;
    bool firstAsCopy;  // the first try is "Opslaan als"
  };
  const Case cases[] = {{"save", false}, {"save as", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(QStringLiteral("again-%1.pdf").arg(++n));
    if (HasFatalFailure()) return;
    notices_.clear();
    const QByteArray before = ft::readAll(doc_->path());
    QFuture<void> first = c.firstAsCopy ? viewer_->flows()->saveAsFlow() : viewer_->flows()->saveFlow();
    ASSERT_NE(waitShown("sealDialog"), nullptr);
    ASSERT_TRUE(clickChoice(window_, "Vergrendelen en opslaan"));
    ASSERT_NE(waitShown("sealFailedDialog"), nullptr);
    ASSERT_TRUE(ft::spinUntil([&] { return !shownObject(window_, "sealDialog"); }, 5000));
    ASSERT_TRUE(clickChoice(window_, "Annuleren"));
    ASSERT_TRUE(ft::waitFor(first, ft::kEngineTimeoutMs));
    ft::settle();
    EXPECT_EQ(ft::readAll(doc_->path()), before);
    EXPECT_TRUE(session().dirty());
    EXPECT_TRUE(session().hasPendingSignatures());

    QFuture<void> again = viewer_->flows()->saveFlow();
    ASSERT_NE(waitShown("sealDialog"), nullptr) << "the seal was not offered again";
    ASSERT_TRUE(clickChoice(window_, "Vergrendelen en opslaan"));
    ASSERT_NE(waitShown("sealFailedDialog"), nullptr);
    ASSERT_TRUE(ft::spinUntil([&] { return !shownObject(window_, "sealDialog"); }, 5000));
    ASSERT_TRUE(clickChoice(window_, "Vergrendelen zonder zegel"));
    ASSERT_TRUE(ft::waitFor(again, ft::kEngineTimeoutMs));
    ft::settle();
    ASSERT_FALSE(notices_.isEmpty());
    EXPECT_EQ(notices_.last(), QStringLiteral("Vergrendeld (zonder zegel) en opgeslagen in again-%1.pdf").arg(n));
    EXPECT_TRUE(encrypted());
    EXPECT_FALSE(session().dirty());
    EXPECT_FALSE(session().hasPendingSignatures());
    EXPECT_EQ(ft::run_tool("qpdf --check " + shellQuoted(doc_->path())).status, 0);
  }
}

}  // namespace
}  // namespace folvane::app
