// The comment dialog: what it offers for a new comment, one's own, another's
// and a locked document, and what each way of closing it asks for.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/comments/comment_dialog_model.h"
#include "core/comments/comment_dialogs.h"
#include "core/shell/local_profile.h"
#include "support/settings_sandbox.h"

namespace folvane::app::test {
namespace {

// The local profile is named Anna in every test, so a comment by Anna counts as one's own and a
// comment by Bram as another's. Clearing the name afterwards keeps it from leaking into other
// tests.
class CommentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { LocalProfile::setName(QStringLiteral("Anna")); }
  void TearDown() override { LocalProfile::setName(std::nullopt); }

  static DocComment by(const QString& author, const QString& text = QStringLiteral("Eerste")) {
    DocComment c;
    c.author = author;
    c.text = text;
    c.date = QStringLiteral("gisteren");
    return c;
  }
  SettingsSandbox sandbox;
};

// Ownership is decided on the name without surrounding spaces and regardless of case: " anna "
// matches the profile's Anna. The subtitle trims the name but keeps its spelling, giving "anna ·
// gisteren". A lock takes editing and deleting away even from the writer.
TEST_F(CommentDialogTest, WhatEachKindOfCommentOffers) {
  struct Case {
    const char* name;
    std::optional<DocComment> comment;
    bool readOnly;
    const char* title;
    const char* subtitle;
    bool editable;
    bool showDelete;
    const char* mainLabel;
    const char* hint;
  };
  DocComment anonymous = by(QString());
  // by() always fills in an author, here an empty one. The reset makes it truly absent, which is
  // the case this row is about.
  anonymous.author.reset();
  const QList<Case> cases = {
      {"new", std::nullopt, false, "Nieuwe opmerking", "", true, false, "Plaatsen", "Ctrl+Enter om op te slaan"},
      {"own", by(QStringLiteral(" anna ")), false, "Opmerking", "anna · gisteren", true, true, "Opslaan",
       "Ctrl+Enter om op te slaan"},
      {"another's", by(QStringLiteral("Bram")), false, "Opmerking", "Bram · gisteren", false, false, "Opslaan",
       "Alleen Bram kan deze tekst wijzigen."},
      {"without author", anonymous, false, "Opmerking", "Onbekend · gisteren", false, false, "Opslaan",
       "Alleen de schrijver kan deze tekst wijzigen."},
      {"own, locked", by(QStringLiteral("Anna")), true, "Opmerking", "Anna · gisteren", false, false, "Opslaan",
       "Het document is vergrendeld: opmerkingen kunnen niet meer worden gewijzigd."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommentDialogModel dialog(c.comment, c.readOnly, std::nullopt);
    EXPECT_EQ(dialog.title(), QString::fromUtf8(c.title));
    EXPECT_EQ(dialog.subtitle(), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(dialog.editable(), c.editable);
    EXPECT_EQ(dialog.showDelete(), c.showDelete);
    EXPECT_EQ(dialog.mainLabel(), QString::fromUtf8(c.mainLabel));
    EXPECT_EQ(dialog.hintLine(), QString::fromUtf8(c.hint));
    EXPECT_EQ(dialog.text(), c.comment ? c.comment->text : QString());
  }
}

// The third constructor argument is the account name. Without it the subtitle stays empty, even
// though the local profile has the name Anna.
TEST_F(CommentDialogTest, ANewCommentNamesTheSignedInAccountOnly) {
  EXPECT_EQ(CommentDialogModel(std::nullopt, false, QStringLiteral("Cees Bos")).subtitle(),
            QStringLiteral("Als Cees Bos · nu"));
  EXPECT_EQ(CommentDialogModel(std::nullopt, false, std::nullopt).subtitle(), QString());
}

TEST_F(CommentDialogTest, SavingGivesTheRightAction) {
  struct Case {
    const char* name;
    std::optional<DocComment> comment;
    const char* typed;
    // Empty means that the dialog closes without asking for anything.
    std::optional<CommentAction> expected;
  };
  // The stored text has spaces around it on purpose. Typing "Eerste   " differs from " Eerste "
  // only in those spaces, so saving must count it as unchanged and give no action.
  const DocComment own = by(QStringLiteral("Anna"), QStringLiteral(" Eerste "));
  const QList<Case> cases = {
      {"new text", std::nullopt, "  Nieuw  ", CommentSave{QStringLiteral("Nieuw")}},
      {"new, only spaces", std::nullopt, "   ", std::nullopt},
      {"own, changed", own, "Tweede", CommentSave{QStringLiteral("Tweede")}},
      {"own, unchanged but for spaces", own, "Eerste   ", std::nullopt},
      {"own, emptied", own, "  ", CommentDelete{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommentDialogModel dialog(c.comment, false, std::nullopt);
    QSignalSpy closed(&dialog, &CommentDialogModel::closed);
    dialog.setText(QString::fromUtf8(c.typed));
    dialog.save();
    // Saving closes the dialog exactly once in every row, also when there is nothing to save.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(dialog.isClosed());
    EXPECT_EQ(dialog.result(), c.expected);
  }
}

TEST_F(CommentDialogTest, PlaatsenWaitsForANonSpace) {
  CommentDialogModel dialog(std::nullopt, false, std::nullopt);
  QSignalSpy changed(&dialog, &CommentDialogModel::textChanged);
  EXPECT_FALSE(dialog.mainEnabled());
  dialog.setText(QStringLiteral(" \n "));
  EXPECT_FALSE(dialog.mainEnabled());
  dialog.setText(QStringLiteral(" x"));
  EXPECT_TRUE(dialog.mainEnabled());
  // Both texts are announced, including the first one, which left the button disabled.
  EXPECT_EQ(changed.count(), 2);
  // "Opslaan" of an existing comment is always enabled.
  CommentDialogModel own(by(QStringLiteral("Anna")), false, std::nullopt);
  // An emptied text must still be savable here, since saving it is a way to delete the comment.
  own.setText(QString());
  EXPECT_TRUE(own.mainEnabled());
}

// Covers both reasons for a read-only dialog: with false the comment is Bram's, with true it is
// Anna's own in a locked document. In either case only cancel closes the dialog, and the text
// typed before leaves no action behind.
TEST_F(CommentDialogTest, ReadOnlyDialogsNeitherSaveNorDelete) {
  for (const bool readOnly : {false, true}) {
    const DocComment comment = by(readOnly ? QStringLiteral("Anna") : QStringLiteral("Bram"));
    CommentDialogModel dialog(comment, readOnly, std::nullopt);
    dialog.setText(QStringLiteral("anders"));
    dialog.save();  // Ctrl+Enter is not offered; a stray call does nothing
    dialog.remove();
    EXPECT_FALSE(dialog.isClosed());
    dialog.cancel();
    EXPECT_TRUE(dialog.isClosed());
    EXPECT_EQ(dialog.result(), std::nullopt);
  }
}

// The first way of closing wins. The cancel after the remove neither signals closed again nor
// replaces the delete with an empty result.
TEST_F(CommentDialogTest, DeleteClosesOnceWithDelete) {
  CommentDialogModel dialog(by(QStringLiteral("Anna")), false, std::nullopt);
  QSignalSpy closed(&dialog, &CommentDialogModel::closed);
  dialog.remove();
  dialog.cancel();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(dialog.result(), std::optional<CommentAction>(CommentDelete{}));
}

// Nothing is connected to dialogRequested, so no one could ever close the dialog. The future must
// already be finished when show returns, or its caller would wait forever.
TEST_F(CommentDialogTest, WithoutAHostTheDialogAnswersNothing) {
  CommentDialogs dialogs;
  QObject screen;
  auto shown = dialogs.show(&screen);
  ASSERT_TRUE(shown.isFinished());
  EXPECT_EQ(shown.result(), std::nullopt);
}

TEST_F(CommentDialogTest, TheHostAnswersWithTheDialogsAction) {
  CommentDialogs dialogs;
  QObject screen;
  // The lambda plays the host: it receives the model, types and saves at once. The save has to
  // travel back through the future that show returned.
  QObject::connect(&dialogs, &CommentDialogs::dialogRequested, &dialogs, [](CommentDialogModel* d) {
    d->setText(QStringLiteral("Hallo"));
    d->save();
  });
  auto shown = dialogs.show(&screen);
  // Lets pending events run before the check, so an answer need not be there the moment show
  // returns.
  folvane::test::settle();
  ASSERT_TRUE(shown.isFinished());
  EXPECT_EQ(shown.result(), std::optional<CommentAction>(CommentSave{QStringLiteral("Hallo")}));
}

}  // namespace
}  // namespace folvane::app::test
