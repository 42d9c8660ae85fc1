/*
 * Checks that unsaved work is asked about before a viewer goes, and that its document is closed
 * exactly once. ViewerLeaveGuard takes a request to leave, emits a question if the session is
 * dirty, and emits leaveRequested once the answer, and a save if chosen, allows it. Leaving does
 * not close the document; dispose or destruction of the guard does. WindowCloseGuard holds the
 * guards of a window, refuses its close while one of them has to ask, and closes it again after a
 * confirmed answer.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QWindow>

#include "core/viewer/viewer_leave_guard.h"
#include "support/fake_document.h"
#include "support/qt_app.h"
#include "core/viewer/window_close_guard.h"

namespace folvane::app {
namespace {

using Way = ViewerLeaveGuard::LeaveWay;
using Choice = ViewerLeaveGuard::DiscardChoice;

// With standin no save handler is set, so the guard falls back on the session's own save, answered
// by the fake core.
enum class SaveOutcome { succeeds, fails, standin };

// One viewer's lifetime: a session on a document of the stand-in core with
// `pending` check marks placed, a guard and a count of document closes.
struct Viewer {
  explicit Viewer(bool dirty, int pending = 0, SaveOutcome save = SaveOutcome::standin)
      : document(test::openFakeDocument({})), session(std::make_unique<EditSession>(document.get(), dirty)) {
    // The session's own save writes the file through the core.
    auto opened = test::FakeCore::get().asyncAnswer;
    // Requests 49 and 10 get an OK answer; others go to the handler that was in place, which is
    // copied first because this assignment replaces it.
    test::FakeCore::get().asyncAnswer = [opened](int id, const test::Bytes& m) -> std::optional<test::Bytes> {
      if (id == 49 || id == 10) return test::okFrame();
      return opened(id, m);
    };
    session->armMark(static_cast<int>(MarkKind::check));
    // Marks go to different heights, 0.1, 0.2 and so on, so each one is a separate pending change.
    for (int i = 0; i < pending; ++i) session->placeArmedAt(0, 0.5, 0.1 * (i + 1));
    guard = std::make_unique<ViewerLeaveGuard>(session.get(), QStringLiteral("rapport.pdf"), [this] { ++closes; });
    EditSession* s = session.get();
    if (save == SaveOutcome::succeeds) {
      // The session is marked unchanged before done is called. An empty optional reports success;
      // a string is the error text that ends up in the notice.
      guard->setSaveHandler([s](ViewerLeaveGuard::SaveDone done) {
        s->setChanged(false);
        done(std::nullopt);
      });
    } else if (save == SaveOutcome::fails) {
      guard->setSaveHandler([](ViewerLeaveGuard::SaveDone done) { done(QStringLiteral("schijf vol")); });
    }
    QObject::connect(guard.get(), &ViewerLeaveGuard::discardQuestion, [this](const QString& m) { questions << m; });
    QObject::connect(guard.get(), &ViewerLeaveGuard::leaveRequested, [this](Way w) { left << w; });
    QObject::connect(guard.get(), &ViewerLeaveGuard::notice, [this](const QString& t) { notices << t; });
  }
  // Members are destroyed in reverse order, so the guard goes before the session it points to, and
  // the session before its document.
  std::shared_ptr<PdfDocument> document;
  std::unique_ptr<EditSession> session;
  std::unique_ptr<ViewerLeaveGuard> guard;
  int closes = 0;
  QStringList questions;
  QList<Way> left;
  QStringList notices;
};

TEST(ViewerLeaveGuard, EveryWayOutAsksWhenDirtyAndClosesTheDocumentOnce) {
  struct Case {
    // The answer is empty where no question is expected. A failed save has to keep the viewer open
    // and show the notice, since leaving would lose the changes.
    const char* name;
    bool dirty;
    std::optional<Choice> answer;
    SaveOutcome save;
    bool leaves;
    const char* notice;
  } cases[] = {
      {"clean: goes at once", false, std::nullopt, SaveOutcome::standin, true, nullptr},
      {"dirty, Niet opslaan", true, Choice::DontSave, SaveOutcome::standin, true, nullptr},
      {"dirty, Annuleren", true, Choice::Cancel, SaveOutcome::standin, false, nullptr},
      {"dirty, Opslaan succeeds", true, Choice::Save, SaveOutcome::succeeds, true, nullptr},
      {"dirty, Opslaan fails", true, Choice::Save, SaveOutcome::fails, false, "Opslaan mislukt: schijf vol"},
      {"dirty, Opslaan saves through the session", true, Choice::Save, SaveOutcome::standin, true, nullptr},
  };
  const Way ways[] = {Way::Back, Way::Escape, Way::CloseShortcut, Way::WindowClose};
  for (const auto& c : cases) {
    for (Way way : ways) {
      SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(static_cast<int>(way)));
      Viewer viewer(c.dirty, 0, c.save);
      // True means the caller may go at once. leaveRequested is emitted for a clean viewer too, so
      // left holds the way in both cases.
      const bool atOnce = viewer.guard->requestLeave(way);
      EXPECT_EQ(atOnce, !c.dirty);
      EXPECT_EQ(viewer.questions.size(), c.dirty ? 1 : 0);
      if (c.answer) viewer.guard->answerDiscard(*c.answer);
      // The session's own save finishes later through the event loop; the other answers are
      // settled by the time of this call.
      EXPECT_TRUE(test::spinUntil([&] { return !viewer.guard->asking(); }));
      EXPECT_EQ(viewer.left, c.leaves ? QList<Way>{way} : QList<Way>{});
      EXPECT_EQ(viewer.notices, c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList{});
      EXPECT_EQ(viewer.closes, 0);  // leaving is the caller's; the document goes at dispose
      EXPECT_FALSE(viewer.session->disposed());
      if (c.leaves) {
        // Once agreed, a second way out does not ask again.
        EXPECT_TRUE(viewer.guard->requestLeave(Way::Back));
        EXPECT_EQ(viewer.questions.size(), c.dirty ? 1 : 0);
      }
      // Disposing twice and then destroying the guard covers the paths that can meet when a viewer
      // goes; together they may count one close.
      viewer.guard->dispose();
      viewer.guard->dispose();
      EXPECT_EQ(viewer.closes, 1);
      EXPECT_TRUE(viewer.session->disposed());
      viewer.guard.reset();
      EXPECT_EQ(viewer.closes, 1);
    }
  }
}

TEST(ViewerLeaveGuard, DestroyingTheViewerClosesTheDocumentOnce) {
  Viewer v(true);
  v.guard.reset();
  EXPECT_EQ(v.closes, 1);
  EXPECT_TRUE(v.session->disposed());
}

TEST(ViewerLeaveGuard, ASecondRequestWhileAskingDoesNotAskTwice) {
  Viewer v(true);
  v.guard->requestLeave(Way::Escape);
  v.guard->requestLeave(Way::CloseShortcut);
  EXPECT_EQ(v.questions.size(), 1);
  v.guard->answerDiscard(Choice::DontSave);
  // The way of the first request is kept; the second neither replaces it nor adds another.
  EXPECT_EQ(v.left, QList<Way>{Way::Escape});
}

TEST(ViewerLeaveGuard, AnAnswerAfterTheViewerWentIsIgnored) {
  Viewer v(true);
  v.guard->requestLeave(Way::Back);
  v.guard->dispose();
  // Neither leaves nor closes again, because dispose has ended the question.
  v.guard->answerDiscard(Choice::DontSave);
  EXPECT_TRUE(v.left.isEmpty());
  EXPECT_EQ(v.closes, 1);
}

TEST(ViewerLeaveGuard, SaveStillRunningWhenTheViewerGoes) {
  Viewer v(true);
  ViewerLeaveGuard::SaveDone finish;
  // Keeps the callback instead of calling it, which holds the save open for as long as the test
  // wants.
  v.guard->setSaveHandler([&finish](ViewerLeaveGuard::SaveDone done) { finish = std::move(done); });
  v.guard->requestLeave(Way::Back);
  v.guard->answerDiscard(Choice::Save);
  EXPECT_FALSE(v.guard->requestLeave(Way::Back));  // no second question while saving
  EXPECT_EQ(v.questions.size(), 1);
  v.guard.reset();
  // The callback outlives the guard, so it must notice that the guard is gone. Even a successful
  // save may not ask to leave then.
  finish(std::nullopt);
  EXPECT_TRUE(v.left.isEmpty());
  EXPECT_EQ(v.closes, 1);
}

TEST(ViewerLeaveGuard, QuestionText) {
  struct Case {
    // A dirty session can have no pending marks, as when it was opened dirty; the text then gives
    // no number. One pending change needs the singular.
    int pending;
    const char* text;
  } cases[] = {
      {0, "Je hebt niet-opgeslagen wijzigingen in rapport.pdf."},
      {1, "Je hebt 1 niet-opgeslagen wijziging in rapport.pdf."},
      {3, "Je hebt 3 niet-opgeslagen wijzigingen in rapport.pdf."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewerLeaveGuard::discardMessage(c.pending, "rapport.pdf"), QString::fromUtf8(c.text));
    Viewer v(true, c.pending);
    v.guard->requestLeave(Way::Back);
    EXPECT_EQ(v.questions, QStringList{QString::fromUtf8(c.text)});
  }
}

// Closing the program window asks every viewer with unsaved work, topmost
// first; each confirmed answer closes the window again.
TEST(WindowCloseGuard, ClosingTheWindowAsksFirstAndClosesEveryDocumentOnce) {
  QWindow window;
  window.resize(200, 200);
  window.show();
  // The order of the add calls below is the stacking order: the last one added is topmost and is
  // asked first.
  Viewer below(true);
  Viewer clean(false);
  Viewer top(true, 2);
  auto& closer = WindowCloseGuard::instance();
  closer.add(&window, below.guard.get());
  closer.add(&window, clean.guard.get());
  closer.add(&window, top.guard.get());

  // The close is refused while the question is open. Only one viewer asks at a time, so the one
  // below stays silent until the top one has agreed.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(top.questions.size(), 1);
  EXPECT_TRUE(below.questions.isEmpty());

  // Cancelling keeps everything open.
  top.guard->answerDiscard(Choice::Cancel);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.isVisible());

  // Cancel leaves no consent behind, so a new close has to ask the top viewer again.
  EXPECT_FALSE(window.close());
  top.guard->answerDiscard(Choice::DontSave);
  QCoreApplication::processEvents();  // the window is closed again: now the viewer below asks
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(below.questions.size(), 1);
  // The last dirty viewer agrees and the clean one has nothing to ask, so the repeated close goes
  // through.
  below.guard->answerDiscard(Choice::DontSave);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.isVisible());

  // Closes the documents while the guards still exist, so the resets that follow must not count a
  // second close.
  closer.disposeAll();  // program end
  EXPECT_EQ(below.closes, 1);
  EXPECT_EQ(clean.closes, 1);
  EXPECT_EQ(top.closes, 1);
  EXPECT_EQ(closer.openViewers(), 0);
  below.guard.reset();
  top.guard.reset();
  EXPECT_EQ(below.closes + top.closes, 2);
}

TEST(WindowCloseGuard, ADisposedViewerNoLongerHoldsTheWindow) {
  QWindow window;
  window.resize(100, 100);
  window.show();
  Viewer v(true);
  WindowCloseGuard::instance().add(&window, v.guard.get());
  v.guard->dispose();  // popped after "Niet opslaan" or gone another way
  // The session was dirty, but a disposed guard no longer takes part, so the close goes through
  // without a question.
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(v.questions.isEmpty());
  EXPECT_EQ(v.closes, 1);
}

}  // namespace
}  // namespace folvane::app
