// The viewer's update guard: registered with the update service while the
// viewer lives, and what it answers when an update wants the program to close.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "core/viewer/viewer_state.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// The link gets no callbacks here, so the state has to cope with empty showPages, showThumbs and
// close functions when it is set up and disposed.
std::unique_ptr<ViewerState> viewer(bool unsaved) {
  auto state = std::make_unique<ViewerState>();
  ViewerDocumentLink link;
  link.pages = PageSizes(2, bridge::PdfPageSize{595, 842});
  link.name = QStringLiteral("offerte.pdf");
  state->setDocument(std::move(link), unsaved);
  return state;
}

// Gives nullopt while there is no answer, so a test can tell "not answered yet" from a plain no.
// The result count is checked as well because a future can finish without a result, and reading
// one then is not allowed.
std::optional<bool> answerOf(const QFuture<bool>& answer) {
  test::settle();
  if (!answer.isFinished() || answer.resultCount() == 0) return std::nullopt;
  return answer.result();
}

TEST(ViewerUpdateGuard, RegisteredWhileTheViewerLives) {
  AppUpdates& updates = AppUpdates::instance();
  // The update service is one shared instance, so the counts are compared with what was registered
  // before this test.
  const qsizetype before = updates.guardCount();
  auto first = viewer(false);
  auto second = viewer(false);
  EXPECT_EQ(updates.guardCount(), before + 2);
  first->dispose();
  EXPECT_EQ(updates.guardCount(), before + 1);
  // The first viewer left the guards at dispose(). Destroying it must not remove another
  // registration, or the last count would end up below the starting value.
  first.reset();
  second.reset();
  EXPECT_EQ(updates.guardCount(), before);
}

TEST(ViewerUpdateGuard, Answers) {
  using Choice = ViewerLeaveGuard::DiscardChoice;
  struct Case {
    const char* name;
    bool unsaved;
    bool busy;
    // When empty, the case also expects that no question is raised.
    std::optional<Choice> choice;  // the answer to the save-or-discard question
    bool expected;
    bool notice;
  };
  const Case cases[] = {
      {"nothing unsaved", false, false, std::nullopt, true, false},
      {"unsaved, discarded", true, false, Choice::DontSave, true, false},
      {"unsaved, cancelled", true, false, Choice::Cancel, false, false},
      {"a save runs", true, true, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    auto state = viewer(c.unsaved);
    // The busy state has to be set before prepareUpdate(), which decides right away between
    // answering, asking and refusing. A running save wins over unsaved changes: that case gets a
    // no and a notice, not a question.
    state->session()->setBusy(c.busy);
    QSignalSpy questions(state->leaveGuard(), &ViewerLeaveGuard::discardQuestion);
    QSignalSpy notices(state.get(), &ViewerState::notice);
    const QFuture<bool> answer = state->prepareUpdate();
    if (c.choice) {
      ASSERT_EQ(questions.size(), 1) << c.name;
      // The future stays open until the user chooses; answerDiscard() then completes it, with yes
      // for DontSave and no for Cancel.
      EXPECT_FALSE(answer.isFinished()) << c.name;
      state->leaveGuard()->answerDiscard(*c.choice);
    } else {
      EXPECT_EQ(questions.size(), 0) << c.name;
    }
    EXPECT_EQ(answerOf(answer), c.expected) << c.name;
    EXPECT_EQ(notices.size(), c.notice ? 1 : 0) << c.name;
    if (c.notice) {
      EXPECT_EQ(notices[0][0].toString(), "Wacht tot opslaan of printen klaar is en probeer de update opnieuw.");
    }
  }
  // A viewer that has gone answers no.
  auto gone = viewer(false);
  gone->dispose();
  EXPECT_EQ(answerOf(gone->prepareUpdate()), false);
}

}  // namespace
}  // namespace folvane::app
