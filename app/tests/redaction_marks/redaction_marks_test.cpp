// Marking on a page: drags and clicks on text through the layer's model,
// moving and resizing mark boxes, the inactive layer, locked documents, and
// the ids of marks.
#include <gtest/gtest.h>

#include "core/redaction/redact_gestures.h"
#include "core/redaction/redact_layer_model.h"
#include "edit_session/session_fixture.h"
#include "support/await.h"

namespace folvane::app::test {
namespace {

using folvane::test::Bytes;
using folvane::test::FakeCore;
using folvane::test::okFrame;

constexpr double kW = 600;
constexpr double kH = 800;

struct LayerOn {
  SessionOn s;
  RedactLayerModel layer;
  QStringList notices;
  explicit LayerOn(const FakeDocumentRecipe& recipe = {}, int pages = 1) : s(withPages(recipe, pages)) {
    layer.setSession(s.session.get());
    layer.setActive(true);
    QObject::connect(&layer, &RedactLayerModel::notice, [this](const QString& t) { notices.append(t); });
  }
  static FakeDocumentRecipe withPages(FakeDocumentRecipe r, int pages) {
    r.pages = QList<QSizeF>(pages, QSizeF(600, 800));
    return r;
  }
  QRectF only() const {
    const auto marks = s.session->redactions();
    EXPECT_EQ(marks.size(), 1);
    return marks.isEmpty() ? QRectF() : marks.first().rect;
  }
};

void expectNear(const QRectF& got, const QRectF& want, const char* name) {
  EXPECT_NEAR(got.left(), want.left(), 1e-9) << name;
  EXPECT_NEAR(got.top(), want.top(), 1e-9) << name;
  EXPECT_NEAR(got.right(), want.right(), 1e-9) << name;
  EXPECT_NEAR(got.bottom(), want.bottom(), 1e-9) << name;
}

TEST(RedactLayer, DragsOfAtLeastFourPixelsEachWayMark) {
  struct Case {
    const char* name;
    QPointF from, to;
    std::optional<QRectF> mark;  // in page fractions
  };
  const Case cases[] = {
      {"3 x 50 px", {60, 80}, {63, 130}, std::nullopt},
      {"50 x 3 px", {60, 80}, {110, 83}, std::nullopt},
      {"4 x 4 px", {60, 80}, {64, 84}, QRectF(QPointF(0.1, 0.1), QPointF(64 / kW, 84 / kH))},
      {"dragged up and left", {120, 160}, {60, 80}, QRectF(QPointF(0.1, 0.1), QPointF(0.2, 0.2))},
      {"leaving the page", {540, 720}, {900, -40}, QRectF(QPointF(0.9, 0), QPointF(1, 0.9))},
  };
  for (const Case& c : cases) {
    LayerOn l;
    l.layer.beginDrag();
    const bool added = l.layer.finishDrag(c.from.x(), c.from.y(), c.to.x(), c.to.y(), kW, kH);
    EXPECT_EQ(added, c.mark.has_value()) << c.name;
    if (c.mark) {
      expectNear(l.only(), *c.mark, c.name);
      EXPECT_EQ(l.s.session->selectedRedactionId(), l.s.session->redactions().first().id) << c.name;
    } else {
      EXPECT_TRUE(l.s.session->redactions().isEmpty()) << c.name;
    }
  }
}

TEST(RedactLayer, AClickPicksTheSmallestTextItemWithinItsMargin) {
  const QRectF wide(0.1, 0.1, 0.5, 0.05);
  const QRectF word(0.2, 0.11, 0.1, 0.03);
  const QRectF same(0.7, 0.5, 0.1, 0.02);
  const QRectF sameLater(0.7, 0.5, 0.1, 0.02);
  const QList<QRectF> items = {wide, word, same, sameLater};
  struct Case {
    const char* name;
    QPointF at;
    std::optional<int> item;
  };
  const Case cases[] = {
      {"two items overlap: the smaller", {0.25, 0.12}, 1},
      {"only the wide item", {0.5, 0.12}, 0},
      {"0.001 left of an item", {0.1 - 0.001, 0.12}, 0},
      {"0.001 above an item", {0.5, 0.1 - 0.001}, 0},
      {"exactly the right edge + 0.002", {(0.1 + 0.5) + 0.002, 0.12}, std::nullopt},
      {"exactly the bottom edge + 0.002", {0.5, (0.1 + 0.05) + 0.002}, std::nullopt},
      {"equal areas: the earlier", {0.75, 0.51}, 2},
      {"nothing there", {0.5, 0.9}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(redact::textItemAt(c.at, items), c.item) << c.name;
  expectNear(redact::clickedItemMark(word), QRectF(QPointF(0.198, 0.109), QPointF(0.302, 0.141)), "padding");
}

TEST(RedactLayer, ATapMarksTheTextItemOnceTheItemsCame) {
  LayerOn l;
  PdfTextItem big, small;
  big.rect = {0.1f, 0.1f, 0.5f, 0.05f};
  small.rect = {0.2f, 0.11f, 0.1f, 0.03f};
  FakeCore::get().asyncAnswer = [&](int id, const Bytes&) -> std::optional<Bytes> {
    if (id == 61) return okFrame(std::vector<PdfTextItem>{big, small});
    return std::nullopt;
  };
  bool done = false, marked = false;
  QObject::connect(&l.layer, &RedactLayerModel::tapDone, [&](bool m) {
    done = true;
    marked = m;
  });
  l.layer.tapAt(0.25 * kW, 0.12 * kH, kW, kH);
  ASSERT_TRUE(folvane::test::spinUntil([&] { return done; }));
  EXPECT_TRUE(marked);
  const QRectF want(QPointF(0.2 - 0.002, 0.11 - 0.001), QPointF(0.3 + 0.002, 0.14 + 0.001));
  const QRectF got = l.only();
  EXPECT_NEAR(got.left(), want.left(), 1e-6);
  EXPECT_NEAR(got.top(), want.top(), 1e-6);
  EXPECT_NEAR(got.right(), want.right(), 1e-6);
  EXPECT_NEAR(got.bottom(), want.bottom(), 1e-6);

  // Items that cannot be read: nothing is marked, nothing is said.
  LayerOn broken;
  FakeCore::get().asyncAnswer = [](int id, const Bytes&) -> std::optional<Bytes> {
    if (id == 61) return folvane::test::textFrame(1, "kapot");
    return std::nullopt;
  };
  done = false;
  QObject::connect(&broken.layer, &RedactLayerModel::tapDone, [&](bool) { done = true; });
  broken.layer.tapAt(10, 10, kW, kH);
  ASSERT_TRUE(folvane::test::spinUntil([&] { return done; }));
  EXPECT_TRUE(broken.s.session->redactions().isEmpty());
  EXPECT_TRUE(broken.notices.isEmpty());
}

TEST(RedactLayer, MovingAndResizingStayOnThePage) {
  LayerOn l;
  ASSERT_TRUE(l.layer.finishDrag(0.5 * kW, 0.5 * kH, 0.7 * kW, 0.6 * kH, kW, kH));
  const QString id = l.s.session->redactions().first().id;
  struct Case {
    const char* name;
    std::function<void()> gesture;
    QRectF expected;
  };
  const Case cases[] = {
      {"move by 60 x 80 px", [&] { l.layer.beginMove(id); l.layer.moveBy(id, 60, 80, kW, kH); l.layer.endMove(id); },
       QRectF(0.6, 0.6, 0.2, 0.1)},
      {"move past the bottom right", [&] { l.layer.beginMove(id); l.layer.moveBy(id, 900, 900, kW, kH); l.layer.endMove(id); },
       QRectF(0.8, 0.9, 0.2, 0.1)},
      {"shrink below 0.005", [&] { l.layer.resizeBy(id, -5000, -5000, kW, kH); }, QRectF(0.8, 0.9, 0.005, 0.005)},
      {"grow past the page edge", [&] { l.layer.resizeBy(id, 5000, 5000, kW, kH); }, QRectF(0.8, 0.9, 0.2, 0.1)},
      {"move back up", [&] { l.layer.beginMove(id); l.layer.moveBy(id, -480, -720, kW, kH); l.layer.endMove(id); },
       QRectF(0.0, 0.0, 0.2, 0.1)},
      {"resize by 30 x 40 px", [&] { l.layer.resizeBy(id, 30, 40, kW, kH); }, QRectF(0.0, 0.0, 0.25, 0.15)},
  };
  for (const Case& c : cases) {
    c.gesture();
    expectNear(l.only(), c.expected, c.name);
  }
  l.layer.remove(id);
  EXPECT_TRUE(l.s.session->redactions().isEmpty());
}

TEST(RedactLayer, AnInactiveLayerDrawsMarksButTakesNoGesture) {
  LayerOn l;
  ASSERT_TRUE(l.layer.finishDrag(60, 80, 120, 160, kW, kH));
  const QString id = l.s.session->redactions().first().id;
  const QRectF before = l.only();
  l.layer.setActive(false);
  EXPECT_FALSE(l.layer.finishDrag(0, 0, 100, 100, kW, kH));
  l.layer.beginMove(id);
  l.layer.moveBy(id, 50, 50, kW, kH);
  l.layer.resizeBy(id, 50, 50, kW, kH);
  l.layer.remove(id);
  l.layer.tapAt(70, 90, kW, kH);
  expectNear(l.only(), before, "inactive");
  ASSERT_EQ(l.layer.marks().size(), 1);
  EXPECT_EQ(l.layer.marks().first().toMap()[QStringLiteral("id")].toString(), id);
  // Another page shows nothing.
  l.layer.setPage(1);
  EXPECT_TRUE(l.layer.marks().isEmpty());
  EXPECT_FALSE(l.layer.hasMarks());
}

TEST(RedactLayer, AMarkRefusedOnALockedDocumentBecomesANotice) {
  FakeDocumentRecipe recipe;
  recipe.lock = PdfLock::sealed;
  LayerOn l(recipe);
  EXPECT_FALSE(l.layer.finishDrag(60, 80, 120, 160, kW, kH));
  ASSERT_EQ(l.notices.size(), 1);
  EXPECT_EQ(l.notices[0], DocumentLockedException::textFor(PdfLock::sealed, false));
  EXPECT_TRUE(l.s.session->redactions().isEmpty());
}

TEST(RedactionMarkIds, CountOnAcrossDocuments) {
  LayerOn first;
  LayerOn second;
  ASSERT_TRUE(first.layer.finishDrag(0, 0, 50, 50, kW, kH));
  ASSERT_TRUE(second.layer.finishDrag(0, 0, 50, 50, kW, kH));
  const int a = first.s.session->redactions().first().id.mid(1).toInt();
  const int b = second.s.session->redactions().first().id.mid(1).toInt();
  EXPECT_TRUE(first.s.session->redactions().first().id.startsWith(QLatin1Char('r')));
  EXPECT_EQ(b, a + 1);
}

}  // namespace
}  // namespace folvane::app::test
