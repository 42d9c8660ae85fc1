// The field editor's state: tiles, initials, places, moves and resizes at the
// page edges, initials on every page, and "Klaar".
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/signing/field_editor_state.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Rectangles are fractions of the page, from 0 to 1; this leaves room for rounding only.
constexpr double kEps = 1e-9;

// Two signers on pages of the given sizes in points.
struct Editor {
  // Only the addresses of the rows matter: they tell the signers apart, as in f.signer == &e.rowB
  // below.
  int rowA = 0;
  int rowB = 0;
  FieldEditorState state;
  // A signers value other than 1 gives both Anna and Bram. Anna, at index 0, is the current signer
  // until a test changes it.
  explicit Editor(QList<QSizeF> pages = {QSizeF(600, 800)}, QList<PlacedField> fields = {}, int signers = 2)
      : state(std::move(pages),
              signers == 1 ? QList<FieldSigner>{{&rowA, QStringLiteral("Anna de Vries")}}
                           : QList<FieldSigner>{{&rowA, QStringLiteral("Anna de Vries")}, {&rowB, QStringLiteral("Bram")}},
              fields) {}
  double width(int i) const { return state.fields()[i].rect.right - state.fields()[i].rect.left; }
  double height(int i) const { return state.fields()[i].rect.bottom - state.fields()[i].rect.top; }
};

TEST(FieldEditor, Initials) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"anna de vries", "Paraaf ADV"},
      {"  Jan  Piet\tKees Klaas ", "Paraaf JPK"},  // four words: the first three
      {"\u00e9lise", "Paraaf \u00c9"},
      {"   ", "Paraaf"},
      {"", "Paraaf"},
      {"Anna\u00a0Bakker", "Paraaf AB"},
  };
  // A run of white space separates words, tabs and no-break spaces included, and a name without
  // words leaves no trailing space after "Paraaf".
  for (const auto& c : cases) {
    EXPECT_EQ(FieldEditorState::initials(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
  }
}

TEST(FieldEditor, PaletteRepeatsAfterEight) {
  EXPECT_EQ(FieldEditorState::color(0), QColor(0x1F, 0x9E, 0x7A));
  EXPECT_EQ(FieldEditorState::color(7), QColor(0x7A, 0x8B, 0x1F));
  // Index 9 wraps to 9 - 8 = 1, the second colour.
  EXPECT_EQ(FieldEditorState::color(9), QColor(0x3B, 0x6F, 0xD8));
}

TEST(FieldEditor, TileSummariesAndMarks) {
  Editor e;
  EXPECT_EQ(e.state.tileSummary(0), QStringLiteral("Nog niets geplaatst"));
  EXPECT_EQ(e.state.tileMark(0), 0);
  e.state.setKindValue(static_cast<int>(FieldKind::date));
  e.state.place(0, 0.5, 0.2);
  e.state.setKindValue(static_cast<int>(FieldKind::initials));
  e.state.place(0, 0.5, 0.4);
  // The date was placed first but the initials are named first: the summary goes by kind, not by
  // order of placing.
  EXPECT_EQ(e.state.tileSummary(0), QStringLiteral("1 paraaf, 1 datum"));
  // The mark is 0 without fields, 2 with fields but no signature, and 1 once a signature is among
  // them.
  EXPECT_EQ(e.state.tileMark(0), 2);
  e.state.setKindValue(static_cast<int>(FieldKind::signature));
  e.state.place(0, 0.5, 0.6);
  e.state.place(0, 0.5, 0.8);
  EXPECT_EQ(e.state.tileSummary(0), QStringLiteral("2 handtekening, 1 paraaf, 1 datum"));
  EXPECT_EQ(e.state.tileMark(0), 1);
  EXPECT_EQ(e.state.tileSummary(1), QStringLiteral("Nog niets geplaatst"));
  // Giving the selected field to Bram moves it to his tile and renames its box.
  e.state.setFieldSigner(e.state.selected(), 1);
  EXPECT_EQ(e.state.tileSummary(0), QStringLiteral("1 handtekening, 1 paraaf, 1 datum"));
  EXPECT_EQ(e.state.tileSummary(1), QStringLiteral("1 handtekening"));
  const QVariantMap box = e.state.boxesOn(0).last().toMap();
  EXPECT_EQ(box[QStringLiteral("label")].toString(), QStringLiteral("Handtekening · Bram"));
  EXPECT_EQ(box[QStringLiteral("color")].value<QColor>(), FieldEditorState::color(1));
  EXPECT_EQ(e.state.boxesOn(0)[1].toMap()[QStringLiteral("label")].toString(), QStringLiteral("Paraaf ADV"));
  // The hint follows the current signer and kind, which handing over a field leaves as they were:
  // still Anna and a signature.
  EXPECT_EQ(e.state.hint(), QStringLiteral("Klik op de pagina waar Anna de Vries een handtekening moet zetten. Sleep "
                                           "een veld om het te verplaatsen, of aan de hoek om de maat te veranderen."));
}

TEST(FieldEditor, PlaceNearACornerKeepsTheFullSize) {
  Editor e;
  // The given point is the middle of the field. Around x = 598 a field 180 points wide would run
  // from 508 to 688, so it is shifted back to 420 to 600 and not cut off; in the same way its 54
  // points of height end up at 746 to 800.
  e.state.place(0, 598.0 / 600, 798.0 / 800);
  const FieldRect r = e.state.fields()[0].rect;
  EXPECT_NEAR(r.right, 1, kEps);
  EXPECT_NEAR(r.bottom, 1, kEps);
  EXPECT_NEAR(e.width(0), 180.0 / 600, kEps);
  EXPECT_NEAR(e.height(0), 54.0 / 800, kEps);
  EXPECT_EQ(e.state.selected(), 0);
}

TEST(FieldEditor, MovesAndResizesStayOnThePage) {
  struct Case {
    const char* what;
    bool resize;
    double dx, dy;
    FieldRect expected;  // on a 600 × 800 page, starting at 0.35, 0.46625, 0.65, 0.53375
  };
  const double w = 0.3, h = 0.0675;
  const Case cases[] = {
      {"move inside", false, 0.1, -0.1, {0.45, 0.36625, 0.75, 0.43375}},
      {"move past the right and bottom", false, 5, 5, {1 - w, 1 - h, 1, 1}},
      {"move past the left and top", false, -5, -5, {0, 0, w, h}},
      {"shrink far up and left", true, -5, -5, {0.35, 0.46625, 0.35 + 30.0 / 600, 0.46625 + 16.0 / 800}},
      {"grow past the edge", true, 5, 5, {0.35, 0.46625, 1, 1}},
      {"grow a little", true, 0.05, 0.01, {0.35, 0.46625, 0.7, 0.54375}},
  };
  for (const Case& c : cases) {
    Editor e;
    e.state.place(0, 0.5, 0.5);
    if (c.resize) {
      // Resizing keeps the top-left corner and moves the opposite one. Shrinking stops at 30 × 16
      // points, here at 0.35 + 0.05 = 0.4 and 0.46625 + 0.02 = 0.48625; growing stops at the page
      // edge, 1.
      e.state.resize(0, c.dx, c.dy);
    } else {
      // Moving keeps the size: when the shift is too large, the whole field stops at the edge.
      e.state.move(0, c.dx, c.dy);
    }
    const FieldRect r = e.state.fields()[0].rect;
    EXPECT_NEAR(r.left, c.expected.left, kEps) << c.what;
    EXPECT_NEAR(r.top, c.expected.top, kEps) << c.what;
    EXPECT_NEAR(r.right, c.expected.right, kEps) << c.what;
    EXPECT_NEAR(r.bottom, c.expected.bottom, kEps) << c.what;
  }
}

TEST(FieldEditor, ResizeAtTheMinimumAndOnATinyPage) {
  // A 30 × 16 point field at the page's bottom-right corner cannot shrink or grow.
  {
    const FieldRect corner{1 - 30.0 / 600, 1 - 16.0 / 800, 1, 1};
    Editor e({QSizeF(600, 800)}, {});
    e.state.place(0, 0.5, 0.5);
    e.state.move(0, 5, 5);
    // The top-left corner stays at 0.7 and 0.9325, so shrinking pulls the other sides away from
    // the page edge. The second move is needed to bring the small field back into the corner, at
    // 0.95 and 0.98.
    e.state.resize(0, -5, -5);
    e.state.move(0, 5, 5);
    for (const QPointF d : {QPointF(-1, -1), QPointF(1, 1)}) {
      e.state.resize(0, d.x(), d.y());
      const FieldRect r = e.state.fields()[0].rect;
      EXPECT_NEAR(r.left, corner.left, kEps);
      EXPECT_NEAR(r.top, corner.top, kEps);
      EXPECT_NEAR(r.right, 1, kEps);
      EXPECT_NEAR(r.bottom, 1, kEps);
    }
  }
  // On a 20 × 10 point page the minimum exceeds the room: the edge wins.
  Editor tiny({QSizeF(20, 10)}, {});
  // The default size does not fit here either, so the new field fills the page. The minimum would
  // be 30 / 20 = 1.5 page widths and 16 / 10 = 1.6 page heights.
  tiny.state.place(0, 0.5, 0.5);
  EXPECT_NEAR(tiny.width(0), 1, kEps);
  EXPECT_NEAR(tiny.height(0), 1, kEps);
  for (const QPointF d : {QPointF(-1, -1), QPointF(0.3, 0.2), QPointF(2, 2)}) {
    tiny.state.resize(0, d.x(), d.y());
    const FieldRect r = tiny.state.fields()[0].rect;
    EXPECT_NEAR(r.left, 0, kEps);
    EXPECT_NEAR(r.right, 1, kEps) << "never past the right edge";
    EXPECT_NEAR(r.bottom, 1, kEps) << "never past the bottom edge";
  }
}

TEST(FieldEditor, InitialsForEveryone) {
  Editor e({QSizeF(600, 800), QSizeF(600, 800), QSizeF(600, 800)});
  QSignalSpy notices(&e.state, &FieldEditorState::noticeChanged);
  e.state.place(0, 0.5, 0.5);
  // Three pages times two signers; the signature already on the first page does not count as
  // initials.
  EXPECT_EQ(e.state.initialsEverywhere(true), 6);
  EXPECT_EQ(e.state.notice(), QStringLiteral("6 paraafvelden toegevoegd."));
  EXPECT_EQ(e.state.selected(), -1);
  // Signers who already have initials on a page are passed over, so a repeat adds nothing but
  // still gives a notice.
  EXPECT_EQ(e.state.initialsEverywhere(true), 0);
  EXPECT_EQ(e.state.notice(), QStringLiteral("Er stond al overal een paraaf."));
  EXPECT_EQ(notices.size(), 2);
  EXPECT_EQ(e.state.fieldCount(), 7);
  // Bram loses one; his own button puts back exactly that one.
  int bramsOnPage1 = -1;
  for (int i = 0; i < e.state.fieldCount(); ++i) {
    const PlacedField& f = e.state.fields()[i];
    // Pages count from 0, so this is the second page.
    if (f.signer == &e.rowB && f.page == 1) bramsOnPage1 = i;
  }
  ASSERT_GE(bramsOnPage1, 0);
  e.state.remove(bramsOnPage1);
  e.state.setCurrentSigner(1);
  // With false only the current signer gets initials, hence the switch to Bram first.
  EXPECT_EQ(e.state.initialsEverywhere(false), 1);
  EXPECT_EQ(e.state.notice(), QStringLiteral("1 paraafveld toegevoegd."));
  EXPECT_EQ(e.state.fields().last().page, 1);
  EXPECT_EQ(e.state.fields().last().signer, &e.rowB);
}

TEST(FieldEditor, DoneNeedsASignatureForEverySignerOrNoFields) {
  Editor e;
  QSignalSpy accepted(&e.state, &FieldEditorState::accepted);
  // Only Anna gets a signature, so the refusal names Bram alone, in the singular.
  e.state.place(0, 0.5, 0.5);
  EXPECT_FALSE(e.state.done());
  EXPECT_EQ(e.state.error(), QStringLiteral("Bram heeft nog geen handtekeningveld. Zet er een neer, of haal alle "
                                            "velden weg om de server een handtekeningpagina te laten maken."));
  EXPECT_EQ(accepted.size(), 0);
  e.state.remove(0);
  // A date is no signature: now both signers lack one, and the message names both in the plural.
  e.state.setKindValue(static_cast<int>(FieldKind::date));
  e.state.place(0, 0.5, 0.5);
  EXPECT_TRUE(e.state.error().isEmpty()) << "placing clears the banner";
  EXPECT_FALSE(e.state.done());
  EXPECT_TRUE(e.state.error().startsWith(QStringLiteral("Anna de Vries, Bram hebben nog geen handtekeningveld.")));
  e.state.clearAll();
  EXPECT_TRUE(e.state.error().isEmpty());
  // Without any fields the signature rule does not apply. The count of 1 below also shows that the
  // second refusal sent no signal.
  EXPECT_TRUE(e.state.done());
  EXPECT_EQ(accepted.size(), 1);
  EXPECT_TRUE(e.state.fields().isEmpty());
}

TEST(FieldEditor, WorksOnACopyAndKeysActOnTheSelection) {
  int row = 0;
  const QList<PlacedField> given{{&row, 0, {0.1, 0.1, 0.4, 0.2}, FieldKind::signature}};
  FieldEditorState state({QSizeF(600, 800)}, {{&row, QStringLiteral("Anna")}}, given);
  state.removeSelected();  // nothing selected: nothing happens
  EXPECT_EQ(state.fieldCount(), 1);
  state.select(0);
  state.move(0, 0.2, 0.2);
  EXPECT_EQ(given[0].rect, (FieldRect{0.1, 0.1, 0.4, 0.2})) << "the caller's list is untouched";
  state.clearSelection();
  EXPECT_EQ(state.selected(), -1);
  state.select(0);
  state.removeSelected();
  EXPECT_EQ(state.fieldCount(), 0);
  // The selection is reset along with the removal, so no index is left pointing past the list.
  EXPECT_EQ(state.selected(), -1);
}

}  // namespace
}  // namespace folvane::app
