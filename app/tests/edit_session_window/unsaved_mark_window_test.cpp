// The running viewer on a real window with its real editing session: one
// check mark placed through the viewer's session makes Ctrl+W ask first,
// counting that one change.
#include "support/viewer_window.h"

namespace folvane::test {
namespace {

TEST(EditSessionWindow, OneMarkPlacedMakesCtrlWAskAboutOneChange) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  EXPECT_EQ(v.session->property("pendingCount").toInt(), 1);
  EXPECT_TRUE(v.session->property("dirty").toBool());

  QObject* dialog = askToLeave(v);
  ASSERT_NE(dialog, nullptr) << "left without asking";
  EXPECT_EQ(dialog->property("title").toString(), "Wijzigingen opslaan?");
  EXPECT_EQ(dialog->property("message").toString(), "Je hebt 1 niet-opgeslagen wijziging in document.pdf.");
  EXPECT_NE(v.item("viewer"), nullptr) << "the viewer stays while the question is open";

  QMetaObject::invokeMethod(v.item("dontSave"), "clicked");
  EXPECT_TRUE(spinUntil([&] { return v.item("viewer") == nullptr; }, 5000));
}

}  // namespace
}  // namespace folvane::test
