// Moving and resizing pending placements on a drawn page, the handle room of
// small selected boxes, and the words and controls of the status overlay.
#include <gtest/gtest.h>

#include "core/edit_session/text_placement.h"
#include "core/viewer/placement_geometry.h"
#include "core/viewer/placement_layer_model.h"
#include "core/viewer/placement_texts.h"
#include "support/qt_app.h"
#include "viewer_editing/viewer_fixture.h"

namespace folvane::app {
namespace {

// Compares side by side with a tolerance, as the rectangles are fractions of the page and come out
// of divisions.
void expectRect(const QRectF& a, const QRectF& b) {
  EXPECT_NEAR(a.left(), b.left(), 1e-9);
  EXPECT_NEAR(a.top(), b.top(), 1e-9);
  EXPECT_NEAR(a.width(), b.width(), 1e-9);
  EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

// One side under 40 pixels is enough to need the extra 12: 60 by 39 gets it, 40 by 40 does not. An
// unselected box shows no handle and gets none.
TEST(PlacementGeometry, HandleRoom) {
  EXPECT_EQ(handleRoom(true, 20, 20), 12);
  EXPECT_EQ(handleRoom(true, 60, 39), 12);
  EXPECT_EQ(handleRoom(true, 40, 40), 0);
  EXPECT_EQ(handleRoom(false, 20, 20), 0);
}

// Rectangles are fractions of the page, while the drag and the limits are in pixels, so each
// resize converts to pixels, clamps and converts back. First case: 0.1 * 400 + 40 = 80 pixels, or
// 0.2 of the width, and the height is 80 / 2 = 40 pixels.
TEST(PlacementGeometry, ResizeByKind) {
  const QSizeF page(400, 600);
  struct Case {
    const char* name;
    QRectF rect;
    QPointF delta;
    bool field;
    double aspect;
    QRectF expected;
  } cases[] = {
      {"image grows keeping aspect", QRectF(0.1, 0.1, 0.1, 0.05), QPointF(40, 999), false, 2,
       QRectF(0.1, 0.1, 0.2, 80.0 / 2 / 600)},
      {"image stops at 24 px", QRectF(0.1, 0.1, 0.1, 0.05), QPointF(-100, 0), false, 1,
       QRectF(0.1, 0.1, 24.0 / 400, 24.0 / 600)},
      {"image at most the page width", QRectF(0, 0, 0.5, 0.1), QPointF(1000, 0), false, 4,
       QRectF(0, 0, 1, 100.0 / 600)},
      {"field at least 16 × 8", QRectF(0.2, 0.2, 0.1, 0.05), QPointF(-100, -100), true, 1,
       QRectF(0.2, 0.2, 16.0 / 400, 8.0 / 600)},
      {"field at most the page", QRectF(0.2, 0.2, 0.1, 0.05), QPointF(1000, 1000), true, 1, QRectF(0.2, 0.2, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The image resize takes only the horizontal travel, which is why the 999 in the first case
    // has no effect. A field takes both directions and has no fixed aspect.
    expectRect(c.field ? resizedField(c.rect, c.delta, page) : resizedKeepingAspect(c.rect, c.delta.x(), c.aspect, page),
               c.expected);
  }
  // A page drawn narrower than the minimum: the page wins, never wider.
  const QSizeF tiny(13.3, 18.8);  // a 100 pt label at zoom 0.1
  // The minimum of 24 pixels exceeds the 13.3 of this page. Applying the page limit last keeps the
  // result at 1.0, where 24 / 13.3 would make the image wider than its page.
  EXPECT_NEAR(resizedKeepingAspect(QRectF(0, 0, 0.5, 0.5), 5, 1, tiny).width(), 1.0, 1e-9);
  EXPECT_NEAR(resizedField(QRectF(0, 0, 0.5, 0.2), QPointF(-5, -5), QSizeF(10, 6)).width(), 1.0, 1e-9);
  EXPECT_NEAR(resizedField(QRectF(0, 0, 0.5, 0.2), QPointF(-5, -5), QSizeF(10, 6)).height(), 1.0, 1e-9);
  // Text: twice the width doubles the font; the factor is bounded.
  EXPECT_NEAR(textResizeFactor(100, 0.25, 400), 2.0, 1e-9);
  // The width starts at 0.25 * 400 = 100 pixels. A drag of -1000 would give a negative factor, so
  // it is held at 0.05, and the upper bound is 20.
  EXPECT_NEAR(textResizeFactor(-1000, 0.25, 400), 0.05, 1e-9);
  EXPECT_NEAR(textResizeFactor(1e6, 0.25, 400), 20, 1e-9);
}

TEST(PlacementGeometry, AMoveFollowsTheTotalTravelAndStopsAtThePageEdge) {
  test::EditingViewer v;
  v.session().arm(ArmedMark(MarkKind::box));
  v.session().placeArmed(0, QPointF(0.5, 0.5));
  v.session().disarm();
  const QString id = v.session().placements().first()->id;
  // The session chooses the size of a new box, so the test reads the start rectangle instead of
  // assuming it.
  const QRectF start = v.session().placements().first()->rect;
  PlacementLayerModel layer;
  layer.setSession(&v.session());
  // The layer needs the drawn page size before a drag: it turns pixel travel into fractions, here
  // 40 / 400 and 60 / 600, both 0.1.
  layer.setPageWidth(400);
  layer.setPageHeight(600);
  layer.moveStart(id);
  EXPECT_EQ(v.session().selectedId(), id);
  // Travel is counted from moveStart(), not from the last update. The clamped step therefore
  // leaves no offset behind, and the next update lands exactly 40 and 60 pixels from the start.
  layer.moveUpdate(id, 4000, 0);  // far past the right edge
  EXPECT_NEAR(v.session().placement(id)->rect.right(), 1.0, 1e-9);
  layer.moveUpdate(id, 40, 60);  // back: follows the pointer from the start again
  expectRect(v.session().placement(id)->rect, start.translated(0.1, 0.1));
  layer.moveEnd();
  layer.moveUpdate(id, 80, 0);  // no drag: nothing
  expectRect(v.session().placement(id)->rect, start.translated(0.1, 0.1));

  // A small selected box keeps room for its handle.
  const QVariantMap item = layer.items().first().toMap();
  EXPECT_TRUE(item["selected"].toBool());
  // Both w and the 40 are in drawn pixels, so the same box can need room at one zoom and not at
  // another.
  EXPECT_EQ(item["room"].toDouble(), item["w"].toDouble() < 40 ? 12 : 0);
}

TEST(PlacementGeometry, MarksOnMarksToggleOrRemove) {
  test::EditingViewer v;
  PlacementLayerModel layer;
  layer.setSession(&v.session());
  layer.setPageWidth(400);
  layer.setPageHeight(600);
  v.session().arm(ArmedMark(MarkKind::box));
  // The layer takes page pixels and places the mark that is armed in the session, so arm() has to
  // come first.
  layer.placeAt(100, 100);
  ASSERT_EQ(v.session().placements().size(), 1);
  const QString box = v.session().placements().first()->id;
  // With the box mark still armed, a press on an existing checkbox toggles it and places no second
  // one on top.
  layer.press(box);
  // The cast is unchecked; it holds because this id came from an armed box mark.
  EXPECT_TRUE(std::static_pointer_cast<CheckboxPlacement>(v.session().placement(box))->checked);
  layer.press(box);
  EXPECT_FALSE(std::static_pointer_cast<CheckboxPlacement>(v.session().placement(box))->checked);
  v.session().arm(ArmedMark(MarkKind::check));
  layer.placeAt(200, 300);
  layer.placeAt(300, 300);
  ASSERT_EQ(v.session().placements().size(), 3);
  // Placements keep the order in which they were made: index 0 is the box and 1 the first check.
  // With the check mark armed, pressing that check removes it, and its id then finds nothing.
  const QString check = v.session().placements()[1]->id;
  layer.press(check);
  EXPECT_EQ(v.session().placements().size(), 2);
  EXPECT_FALSE(v.session().placement(check));
}

TEST(StatusTexts, PillSelectionBarAndCopyLabels) {
  EXPECT_EQ(pillTexts(ArmedMark(MarkKind::check)).text, "Klik op de pagina om een vinkje te zetten");
  EXPECT_EQ(pillTexts(ArmedMark(MarkKind::check)).button, "Klaar (Esc)");
  EXPECT_EQ(pillTexts(ArmedMark(MarkKind::field)).text, "Klik op de pagina om een invoerveld te zetten");
  EXPECT_EQ(pillTexts(ArmedMark(MarkKind::box)).text,
            "Klik op de pagina om een selectievakje te zetten, of op een vakje om het aan of uit te vinken");
  Signature jan{"id", "Jan Jansen", {}, 2, Qt::black, 0.02, {}};
  EXPECT_EQ(pillTexts(ArmedSignature{jan}).text, "Klik op de pagina om \"Jan Jansen\" te plaatsen");
  EXPECT_EQ(pillTexts(ArmedSignature{jan}).button, "Esc");
  EXPECT_EQ(pillTexts(ArmedImage{}).text, "Klik op de pagina om de afbeelding te plaatsen");

  CheckboxPlacement box(0, QRectF(0, 0, 0.1, 0.1));
  EXPECT_EQ(selectionBarLabel(box), "Selectievakje");
  box.checked = true;
  EXPECT_EQ(selectionBarLabel(box), "Selectievakje (aangevinkt)");
  // The clip messages name the kind without its state, so the ticked box is plain "Selectievakje"
  // here although the selection bar adds "(aangevinkt)". The flag picks the cut wording; false
  // gives the copy wording.
  EXPECT_EQ(clipMessage(box, true), "Selectievakje geknipt · Ctrl+V om te plakken");
  ImagePlacement image(0, QRectF(0, 0, 0.1, 0.1), PickedImage{});
  EXPECT_EQ(selectionBarLabel(image), "Afbeelding");
  // An image with a label of its own is named by that label instead of the general "Afbeelding";
  // ink goes by the name of its mark.
  ImagePlacement signed_(0, QRectF(0, 0, 0.1, 0.1), PickedImage{}, QString("Paraaf"));
  EXPECT_EQ(clipLabel(signed_), "Paraaf");
  InkPlacement cross(0, QRectF(0, 0, 0.1, 0.1), builtinCross());
  EXPECT_EQ(clipLabel(cross), builtinCross().name);
  TextFieldPlacement field(0, QRectF(0, 0, 0.1, 0.1));
  EXPECT_EQ(clipMessage(field, false), "Invoerveld gekopieerd · Ctrl+V om te plakken");
}

TEST(StatusTexts, SizeAndColourControls) {
  EXPECT_EQ(sizeLabel(11.6), "12 pt");
  // Stepping starts from the rounded size that the label shows: 11.6 reads as 12, so the
  // neighbours are 13 and 11, not 12.6 and 10.6.
  EXPECT_EQ(largerSize(11.6), 13);
  EXPECT_EQ(smallerSize(11.6), 11);
  EXPECT_EQ(ringedDot(QColor::fromRgba(0xFF1F4FD1)), 1);
  EXPECT_EQ(ringedDot(QColor::fromRgba(0xFFD03A3A)), 2);
  EXPECT_EQ(ringedDot(QColor::fromRgba(0xFF000000)), 0);
  // A colour has to match a dot exactly; otherwise no dot is ringed and the index is -1.
  EXPECT_EQ(ringedDot(QColor::fromRgba(0xFF123456)), -1);
  EXPECT_EQ(ringedDot(QColor::fromRgba(0x80000000)), -1);  // the alpha counts too
}

}  // namespace
}  // namespace folvane::app
