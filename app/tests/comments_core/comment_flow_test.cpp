// Comments on the real core: a name asked once, a note written by a click on
// the page, a reply and a resolve from the panel, all in the saved file as
// an independent tool reads it; and a note on a page turned a quarter lands
// under the click.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QTemporaryDir>

#include "core/account/account_gate.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/comments/comment_dates.h"
#include "core/comments/comment_layer_model.h"
#include "core/comments/comment_panel_model.h"
#include "core/edit_session/edit_session.h"
#include "core/shell/local_profile.h"
#include "support/commented_pdf.h"
#include "support/core_checks.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/settings_sandbox.h"

namespace folvane::test {
namespace {

using namespace app;

// Runs the models against the real engine, with the two screens that would wait for a user, the
// name and the comment dialog, answered by code.
class RealCoreComments : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    // A fatal failure or a skip inside `startEngine` returns just from that function, so `SetUp`
    // has to look for it and stop.
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
    // Without a stored name the first write has to ask for one, which `namesAsked_` counts.
    LocalProfile::setName(std::nullopt);
    // The gate is a single shared instance and this lambda holds `this`, so `TearDown` must remove
    // it before the fixture is gone.
    AccountGate::instance().setNamePresenter([this](QObject*) {
      ++namesAsked_;
      // The promise is finished before its future is returned, so the caller finds the answer
      // ready.
      QPromise<std::optional<QString>> p;
      p.start();
      p.addResult(std::optional<QString>(QStringLiteral("Cees")));
      p.finish();
      return p.future();
    });
    // Only the dialog is replaced; the other standard screens stay, so the account gate itself
    // takes part.
    screens_ = CommentScreens::standard();
    screens_.dialog = [this](QObject*, const std::optional<DocComment>& comment, bool) {
      ++dialogs_;
      QPromise<std::optional<CommentAction>> p;
      p.start();
      // "Plaatsen" with the typed text for a new note; nothing for others.
      p.addResult(comment ? std::nullopt : std::optional<CommentAction>(CommentSave{typed_}));
      p.finish();
      return p.future();
    };
  }
  void TearDown() override {
    AccountGate::instance().setNamePresenter({});
    LocalProfile::setName(std::nullopt);
  }

  app::test::SettingsSandbox sandbox_;
  QTemporaryDir dir_;
  CommentScreens screens_;
  int namesAsked_ = 0;
  int dialogs_ = 0;
  QString typed_ = QStringLiteral("Nieuwe notitie");
};

TEST_F(RealCoreComments, ANamedNoteAReplyAndAResolveReachTheFile) {
  auto doc = openWritten(dir_, QStringLiteral("opmerkingen.pdf"), commentedPdf());
  ASSERT_TRUE(doc);
  // The session gets a bare pointer to the document, so `doc` is declared first and outlives it.
  EditSession session(doc.get(), false);

  CommentLayerModel layer(nullptr, screens_);
  layer.setPageWidth(595);
  layer.setPageHeight(842);
  layer.setCommentTool(true);
  layer.setSession(&session);
  layer.setPage(0);
  ASSERT_TRUE(spinUntil([&] { return layer.markerBoxes().size() == 2; }, kEngineTimeoutMs))
      << "the note and the highlight have markers";

  layer.create(300, 400);
  // Both conditions are needed: the action must be over and the new note must be among the
  // reloaded markers.
  ASSERT_TRUE(spinUntil([&] { return !layer.busy() && layer.markerBoxes().size() == 3; }, kEngineTimeoutMs));
  EXPECT_EQ(namesAsked_, 1);
  EXPECT_EQ(LocalProfile::name(), std::optional<QString>(QStringLiteral("Cees")));

  CommentPanelModel panel(nullptr, screens_);
  panel.setSession(&session);
  ASSERT_TRUE(spinUntil([&] { return panel.loaded(); }, kEngineTimeoutMs));
  QString annas;
  for (const CommentThread& t : panel.threads()) {
    // The root is found by its name in the file, as its index on the page is not taken for
    // granted.
    if (t.root.id == QStringLiteral("n1")) annas = t.root.key();
  }
  ASSERT_FALSE(annas.isEmpty());
  panel.setDraft(annas, QStringLiteral("Akkoord"));
  panel.send(annas);
  // A failed reply also leaves `sendingKeys`, but it keeps its draft. Both being empty therefore
  // means the reply was written.
  ASSERT_TRUE(spinUntil([&] { return panel.sendingKeys().isEmpty() && panel.draft(annas).isEmpty(); },
                        kEngineTimeoutMs));
  panel.resolve(annas, true);
  ASSERT_TRUE(spinUntil(
      [&] {
        for (const QVariant& row : panel.rows()) {
          const QVariantMap card = row.toMap();
          if (card.value(QStringLiteral("key")) == annas && card.value(QStringLiteral("resolved")).toBool()) {
            // Returns the result of the comparison, so the wait goes on until the text fits.
            // "zojuist" holds for less than a minute after the resolve.
            return card.value(QStringLiteral("resolvedBy")).toString() == QStringLiteral("Opgelost door Cees · zojuist");
          }
        }
        return false;
      },
      kEngineTimeoutMs))
      << "the resolved card names its resolver";
  EXPECT_EQ(namesAsked_, 1) << "the name is asked once";

  // The file is read below by other tools, so it must be saved first; an empty failure text means
  // success.
  ASSERT_EQ(failureTextOf(session.save()), QString());
  // Starts at -1, so an exit code that was not filled in cannot pass for success.
  int code = -1;
  const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), doc->path()}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();

  bool newNote = false, reply = false, state = false;
  const QList<QJsonObject> annotations = annotationsOf(doc->path());
  const QString seen = describeAnnotations(annotations);
  for (const QJsonObject& a : annotations) {
    const QString name = annotationText(a, "/NM");
    const QString contents = annotationText(a, "/Contents");
    // The file had comments by others before the test; what the test wrote carries the name given
    // at the gate.
    if (annotationText(a, "/T") != QStringLiteral("Cees")) continue;
    if (contents == QStringLiteral("Nieuwe notitie")) newNote = true;
    // /IRT alone marks an answer but not to whom; the name of the annotation holds the name of the
    // one it answers, "n1".
    const bool answersN1 = name.contains(QStringLiteral(":n1")) && a.contains(QStringLiteral("/IRT"));
    if (answersN1 && name.contains(QStringLiteral("folvane-re:")) && contents == QStringLiteral("Akkoord")) {
      reply = true;
    }
    // A state reply is an answer with /State and /StateModel as well, which tells it from the
    // written reply.
    if (answersN1 && annotationText(a, "/State") == QStringLiteral("Completed") && annotationText(a, "/StateModel") == QStringLiteral("Review")) {
      state = true;
    }
  }
  EXPECT_TRUE(newNote) << "the note by Cees in\n" << seen.toStdString();
  EXPECT_TRUE(reply) << "the reply to n1";
  EXPECT_TRUE(state) << "the state reply Completed in the Review model";
}

TEST_F(RealCoreComments, ANoteOnATurnedPageLandsUnderTheClick) {
  auto doc = openWritten(dir_, QStringLiteral("gedraaid.pdf"), commentedPdf());
  ASSERT_TRUE(doc);
  // The name is set beforehand, so the gate has nothing to ask and this test is about position
  // alone.
  LocalProfile::setName(QStringLiteral("Cees"));
  EditSession session(doc.get(), false);
  const QSizeF shown = session.pageSize(1);
  // A 595 x 842 page turned a quarter shows 842 wide; if this fails, the coordinates below have no
  // meaning.
  ASSERT_NEAR(shown.width(), 842, 0.5) << "the turned page is shown wide";

  CommentLayerModel layer(nullptr, screens_);
  layer.setPageWidth(shown.width());
  layer.setPageHeight(shown.height());
  layer.setCommentTool(true);
  layer.setSession(&session);
  layer.setPage(1);
  const QPointF click(600, 150);  // pixels of the page as shown, one per point
  // The page starts without comments, so no marker tells when it has loaded. The wait passes the
  // layer's start delay instead.
  QTest::qWait(CommentLayerModel::kStartDelayMs + 50);
  layer.create(click.x(), click.y());
  ASSERT_TRUE(spinUntil([&] { return !layer.busy() && layer.markerBoxes().size() == 1; }, kEngineTimeoutMs));
  // This checks the marker in the page as shown; the check on /Rect below covers the same note in
  // the file.
  EXPECT_TRUE(layer.markerBoxes()[0].box.contains(click)) << "the marker is drawn under the click";
  ASSERT_EQ(failureTextOf(session.save()), QString());

  // The /Rect in user space, turned by /Rotate 90 into the page as shown:
  // a point (X, Y) of a 595 x 842 page shows at (Y, X).
  QList<double> rect;
  const QList<QJsonObject> annotations = annotationsOf(doc->path());
  const QString seen = describeAnnotations(annotations);
  for (const QJsonObject& a : annotations) {
    // Picks the new note by its text. Finding none or several would give other than four numbers
    // and fail the size check.
    if (annotationText(a, "/Contents") == QStringLiteral("Nieuwe notitie")) {
      for (const QJsonValue& v : a.value(QStringLiteral("/Rect")).toArray()) rect.append(v.toDouble());
    }
  }
  ASSERT_EQ(rect.size(), 4) << seen.toStdString();
  // The click (600, 150) as shown is the point (150, 600) in user space, so the rectangle has to
  // enclose X = 150 and Y = 600.
  EXPECT_TRUE(turnedRectHolds(rect, click)) << seen.toStdString();
}

}  // namespace
}  // namespace folvane::test
