// The states of the document information, page order and settings dialogs,
// and the merge dialog's naming: tables of cases over the state alone.
#include <gtest/gtest.h>

#include "core/async/user_error.h"
#include "core/merge/first_page_thumb.h"
#include "core/merge/merge_dialog_state.h"
#include "core/meta/metadata_dialog_state.h"
#include "core/pages/reorder_pages_state.h"
#include "core/settings/settings_dialog_state.h"
#include "support/await.h"
#include "support/settings_sandbox.h"

namespace folvane::app {
namespace {

// Tests four dialog states and a thumbnail's size rule without any window. The metadata and page
// order states are changed through their setters and then applied, and their finished signal
// carries the outcome: whether an edit was applied, or the new order. Callbacks given to the
// states record what they are sent and can be told to fail, which shows what a dialog keeps after
// an error. The pure functions for names, columns and heights are checked with tables that include
// zero, negative and non-finite input.
PdfMetadata loaded(std::optional<std::string> title, std::optional<std::string> author, bool editable = true) {
  PdfMetadata m;
  m.title = std::move(title);
  m.author = std::move(author);
  m.subject = "Onderwerp";
  m.editable = editable;
  return m;
}

TEST(MetadataDialogState, ChangedComparesTrimmedTexts) {
  struct Case {
    int field;
    QString text;
    bool changed;
  };
  const Case cases[] = {
      {MetadataDialogState::Title, "Rapport", false},
      {MetadataDialogState::Title, "  Rapport \t", false},
      {MetadataDialogState::Title, "Rapport 2", true},
      {MetadataDialogState::Author, "", false},   // absent counts as empty
      {MetadataDialogState::Author, "   ", false},
      {MetadataDialogState::Author, "Jan", true},
      {MetadataDialogState::Subject, "", true},
      {MetadataDialogState::Producer, " x ", true},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh state whose stored title has a leading space. Both sides are
    // trimmed before comparing, so typing "Rapport" over " Rapport" is no change. The apply
    // callback stays empty because nothing is applied here.
    MetadataDialogState state(loaded(" Rapport", std::nullopt), {});
    state.setText(c.field, c.text);
    EXPECT_EQ(state.hasChanges(), c.changed) << c.field << " " << c.text.toStdString();
  }
}

TEST(MetadataDialogState, ApplySendsAllSixTrimmedAndEmptyAsAbsent) {
  // Stays empty until the callback runs, so the check on it below also proves that the edit was
  // sent.
  std::optional<PdfMetadataEdit> sent;
  MetadataDialogState state(loaded("Oud", "Auteur"), [&](const PdfMetadataEdit& edit) {
    sent = edit;
    return test::succeeded();
  });
  QList<bool> results;
  QObject::connect(&state, &MetadataDialogState::finished, [&](bool applied) { results << applied; });
  state.setText(MetadataDialogState::Title, "  Nieuw  ");
  // The subject starts as "Onderwerp" from the helper. Only spaces remain after this, which trim
  // to nothing and are sent as absent.
  state.setText(MetadataDialogState::Subject, "  ");
  ASSERT_TRUE(test::awaitFinished(state.applyAttempt()));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->title, std::optional<std::string>("Nieuw"));
  EXPECT_EQ(sent->author, std::optional<std::string>("Auteur")) << "unchanged fields are sent too";
  EXPECT_EQ(sent->subject, std::nullopt) << "an emptied field clears its entry";
  EXPECT_EQ(sent->keywords, std::nullopt);
  EXPECT_EQ(results, QList<bool>{true});
}

TEST(MetadataDialogState, NoChangeClosesWithFalseAndAFailureKeepsTheTexts) {
  int applies = 0;
  bool fail = true;
  MetadataDialogState state(loaded("Titel", std::nullopt), [&](const PdfMetadataEdit&) {
    ++applies;
    return fail ? test::failedWith<void>(UserError("dit document is vergrendeld")) : test::succeeded();
  });
  QList<bool> results;
  QObject::connect(&state, &MetadataDialogState::finished, [&](bool applied) { results << applied; });
  // Equal to the stored title once trimmed, so applying skips the callback and only reports false.
  state.setText(MetadataDialogState::Title, " Titel ");
  ASSERT_TRUE(test::awaitFinished(state.applyAttempt()));
  EXPECT_EQ(applies, 0);
  EXPECT_EQ(results, QList<bool>{false});

  results.clear();
  state.setText(MetadataDialogState::Title, "Andere titel");
  ASSERT_TRUE(test::awaitFinished(state.applyAttempt()));
  EXPECT_EQ(applies, 1);
  // A failed apply does not emit finished. The dialog therefore stays open, with the error shown
  // and the typed title kept for another try.
  EXPECT_TRUE(results.isEmpty());
  EXPECT_EQ(state.errorText(), "Wijzigen mislukt: dit document is vergrendeld");
  EXPECT_FALSE(state.busy());
  EXPECT_EQ(state.texts()[MetadataDialogState::Title], "Andere titel");
}

TEST(MetadataDialogState, DatesShowADashWhenAbsent) {
  PdfMetadata m;
  EXPECT_EQ(MetadataDialogState(m, {}).created(), "—");
  EXPECT_EQ(MetadataDialogState(m, {}).modified(), "—");
  // The date text is passed on exactly as the metadata holds it, markup included; the state
  // neither parses nor strips it.
  m.created = "<img src=\"http://127.0.0.1:1/x.png\">";
  EXPECT_EQ(MetadataDialogState(m, {}).created(), "<img src=\"http://127.0.0.1:1/x.png\">");
}

QList<QSizeF> pages(int n) { return QList<QSizeF>(n, QSizeF(595, 842)); }

// A move names the page by its original index and the position it takes in the resulting order.
// Page 0 moved to 4 in five pages gives 1, 2, 3, 4, 0. In the last case page 2 goes to the end and
// back to position 2, which restores the order.
TEST(ReorderPagesState, MoveToAndNudge) {
  struct Case {
    QList<std::pair<int, int>> moves;  // page, position
    QList<int> order;
  };
  const Case cases[] = {
      {{{2, 0}}, {2, 0, 1, 3, 4}},
      {{{0, 4}}, {1, 2, 3, 4, 0}},
      {{{0, 99}}, {1, 2, 3, 4, 0}},   // clamped to the end
      {{{4, -3}}, {4, 0, 1, 2, 3}},   // clamped to the start
      {{{1, 1}}, {0, 1, 2, 3, 4}},    // its own place
      {{{7, 0}}, {0, 1, 2, 3, 4}},    // no such page
      {{{2, 4}, {2, 2}}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    ReorderPagesState state(pages(5), 0);
    for (const auto& [page, position] : c.moves) state.moveTo(page, position);
    EXPECT_EQ(state.order(), c.order);
    // Being changed depends on the order itself, not on whether moves were made, so a move that is
    // undone counts as unchanged.
    EXPECT_EQ(state.isChanged(), c.order != QList<int>({0, 1, 2, 3, 4}));
  }
}

TEST(ReorderPagesState, NudgingTheCurrentPageAndRestoring) {
  // The second argument is the current page, which starts out selected. The selection follows the
  // page and not the position, so two nudges of -1 carry page 2 from position 2 to the front; a
  // third has no room and changes nothing.
  ReorderPagesState state(pages(5), 2);
  EXPECT_EQ(state.selected(), 2);
  state.nudge(-1);
  state.nudge(-1);
  EXPECT_EQ(state.order(), QList<int>({2, 0, 1, 3, 4}));
  EXPECT_FALSE(state.canMoveBack());
  state.nudge(-1);
  EXPECT_EQ(state.order(), QList<int>({2, 0, 1, 3, 4}));
  state.nudge(1);
  EXPECT_EQ(state.order(), QList<int>({0, 2, 1, 3, 4}));
  state.restore();
  EXPECT_EQ(state.order(), QList<int>({0, 1, 2, 3, 4}));
  EXPECT_EQ(state.selected(), 2);
  EXPECT_FALSE(state.isChanged());

  // A current page outside the document is clamped to the last or first page.
  EXPECT_EQ(ReorderPagesState(pages(5), 9).selected(), 4);
  EXPECT_EQ(ReorderPagesState(pages(5), -2).selected(), 0);
}

TEST(ReorderPagesState, ColumnsPerWidthAndPageAspects) {
  // The cases fit one column per 150 of width, kept between 2 and 8: 449 still gives 2, 450 gives
  // 3, 1199 gives 7 and 1200 gives 8. An infinite width falls back to 2.
  const std::pair<double, int> cases[] = {{0, 2},    {120, 2},  {299, 2},   {300, 2},  {449, 2},
                                          {450, 3},  {1199, 7}, {1200, 8},  {5000, 8}, {-10, 2},
                                          {std::numeric_limits<double>::infinity(), 2}};
  for (const auto& [width, columns] : cases) EXPECT_EQ(ReorderPagesState::columnsFor(width), columns) << width;

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The aspect is width divided by height, where a side that is zero, negative or not a number
  // counts as 1. So 0 by 500 gives 1/500 and -5 by 10 gives 0.1. An index without a page must
  // still give a finite number.
  ReorderPagesState state({QSizeF(600, 300), QSizeF(0, 500), QSizeF(nan, nan), QSizeF(-5, 10)}, 0);
  EXPECT_DOUBLE_EQ(state.aspect(0), 2.0);
  EXPECT_DOUBLE_EQ(state.aspect(1), 1.0 / 500);
  EXPECT_DOUBLE_EQ(state.aspect(2), 1.0);
  EXPECT_DOUBLE_EQ(state.aspect(3), 0.1);
  EXPECT_TRUE(std::isfinite(state.aspect(9)));
}

TEST(ReorderPagesState, ApplyAnswersTheOrderOnlyWhenChanged) {
  ReorderPagesState state(pages(3), 0);
  QList<QList<int>> answers;
  QObject::connect(&state, &ReorderPagesState::finished, [&](const QList<int>& order) { answers << order; });
  // Applying an untouched order emits nothing.
  state.apply();
  EXPECT_TRUE(answers.isEmpty());
  state.moveTo(0, 2);
  state.apply();
  EXPECT_EQ(answers, QList<QList<int>>{QList<int>({1, 2, 0})});
}

TEST(MergeDialogState, MergedName) {
  // Only one extension at the end is removed, in upper or lower case: "a.pdf.pdf" keeps its first
  // ".pdf", and ".pdf" alone leaves an empty stem.
  const std::pair<QString, QString> cases[] = {
      {"Rapport.PDF", "Rapport (samengevoegd).pdf"},
      {"scan", "scan (samengevoegd).pdf"},
      {"a.pdf.pdf", "a.pdf (samengevoegd).pdf"},
      {".pdf", " (samengevoegd).pdf"},
      {"offerte.Pdf", "offerte (samengevoegd).pdf"},
  };
  for (const auto& [first, merged] : cases) EXPECT_EQ(MergeDialogState::mergedName(first), merged);
}

TEST(FirstPageThumb, RenderHeightFollowsTheFirstPageAndStaysFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The height is 120 times height over width, rounded and kept between 1 and 16384: 595 by 842
  // gives 169.8, so 170. An unusable side counts as 1, so a width of 0 would give 101040 and is
  // capped, while an infinite width with height 100 gives 12000.
  const std::tuple<double, double, int> cases[] = {
      {595, 842, 170}, {842, 595, 85}, {0, 842, 16384}, {595, 0, 1}, {nan, nan, 120}, {inf, 100, 12000}, {-1, -1, 120}};
  for (const auto& [w, h, height] : cases) EXPECT_EQ(FirstPageThumbItem::renderHeight(w, h), height) << w << "x" << h;
}

// The appearance channel of a test: fails the variants it is told to.
AppIconSettings::ApplyIcon channel(QList<AppIconVariant>* calls, QList<AppIconVariant> failing) {
  return [calls, failing](AppIconVariant variant) {
    // Recorded before the failure is decided, so failed calls are listed too. The list is held by
    // pointer and must outlive the settings object.
    calls->append(variant);
    if (failing.contains(variant)) return test::failedWith<void>(UserError("geen verbinding"));
    return test::succeeded();
  };
}

TEST(SettingsDialogState, AFailingSwitchKeepsTheOldChoiceAndShowsTheFixedText) {
  test::SettingsSandbox sandbox;
  QList<AppIconVariant> calls;
  AppIconSettings icons(channel(&calls, {AppIconVariant::A4}));
  SettingsDialogState state;
  state.setSettings(&icons);
  auto failing = state.selectAttempt(AppIconVariant::A4);
  EXPECT_TRUE(state.busy());
  ASSERT_TRUE(test::awaitFinished(failing));
  EXPECT_FALSE(state.busy());
  EXPECT_EQ(state.errorText(), "Het logo kon niet worden gewijzigd. Probeer het opnieuw.");
  EXPECT_EQ(icons.variant(), AppIconVariant::Black);
  // After A4 fails, the channel is called once more with Black, the variant still in force, to put
  // the old choice back.
  EXPECT_EQ(calls, (QList<AppIconVariant>{AppIconVariant::A4, AppIconVariant::Black}));

  ASSERT_TRUE(test::awaitFinished(state.selectAttempt(AppIconVariant::White)));
  // A later switch that succeeds clears the error of the earlier one.
  EXPECT_EQ(state.errorText(), QString());
  EXPECT_EQ(icons.variant(), AppIconVariant::White);

  // The current variant: busy for a moment, nothing else.
  calls.clear();
  auto same = state.selectAttempt(AppIconVariant::White);
  EXPECT_TRUE(state.busy());
  ASSERT_TRUE(test::awaitFinished(same));
  EXPECT_FALSE(state.busy());
  EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
}  // namespace folvane::app
