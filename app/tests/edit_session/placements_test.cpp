// Arming, placing, sizes, clamps, the clipboard and the redaction marks of
// the session, on documents of the stand-in core.
#include <cmath>
#include <limits>

#include "core/edit_session/session_clamp.h"
#include "edit_session/session_fixture.h"

namespace folvane::app::test {
namespace {

// Drives a session through arming, placing, moving, copying and redacting, and checks the
// resulting rectangles, selection and notifications. Positions and sizes are fractions of the
// page, so expected values in points are divided by the page size first. An armed item turns into
// a placement at a point and is then clamped onto the page; marks stay armed for the next point,
// while a signature is disarmed and selected. Tests that need a placement the session would refuse
// to make append it through EditSessionProbe. The two constants feed the cases with input that is
// not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

FakeDocumentRecipe pages(QList<QSizeF> sizes, PdfLock lock = PdfLock::none) {
  FakeDocumentRecipe r;
  r.pages = std::move(sizes);
  r.lock = lock;
  return r;
}

// A value that is not a number counts as the lower bound, and the upper bound has the last word.
// With crossed bounds such as 60 and 40 the result is therefore 40 for any value in the table,
// even 10 or minus infinity.
TEST(Clamp, OneRuleForEveryBound) {
  struct Case {
    double value, lower, upper, expected;
  } cases[] = {
      {5, 0, 10, 5},          {-1, 0, 10, 0},        {11, 0, 10, 10},     {kNaN, 0, 10, 0},
      {kInf, 0, 10, 10},      {-kInf, 0, 10, 0},     {300, 60, 40, 40},   {10, 60, 40, 40},
      {kNaN, 60, 40, 40},     {-kInf, 60, 40, 40},   {kInf, 60, 40, 40},  {2, 0.8, 3.0, 2},
      {0.5, 0.8, 3.0, 0.8},   {200, 4, 144, 144},    {1, 4, 144, 4},      {0.3, 0.005, 1, 0.3},
  };
  for (const auto& c : cases) {
    // Exact comparison is right here, since the expected result is the value itself or one of its
    // bounds, without arithmetic.
    EXPECT_EQ(clampValue(c.value, c.lower, c.upper), c.expected)
        << c.value << " in [" << c.lower << ", " << c.upper << "]";
  }
}

TEST(Clamp, RectanglesStayOnThePageWithTheirSize) {
  struct Case {
    QRectF in, out;
  } cases[] = {
      {QRectF(0.2, 0.1, 1.2, 0.3), QRectF(0, 0.1, 1, 0.3)},            // too wide
      {QRectF(0.2, 0.5, 0.3, 0.001), QRectF(0.2, 0.5, 0.3, 0.005)},    // too flat
      {QRectF(0.9, 0.9, 0.2, 0.2), QRectF(0.8, 0.8, 0.2, 0.2)},        // over the edge
      {QRectF(-0.1, -0.3, 0.2, 0.2), QRectF(0, 0, 0.2, 0.2)},          // before the edge
      {QRectF(0.1, 0.1, -0.2, 0.2), QRectF(0.1, 0.1, 0.005, 0.2)},     // negative width
      {QRectF(kNaN, 0.1, kNaN, 0.2), QRectF(0, 0.1, 0.005, 0.2)},      // never anything not finite
  };
  for (const auto& c : cases) {
    const QRectF r = clampRect(c.in);
    EXPECT_NEAR(r.left(), c.out.left(), 1e-12);
    EXPECT_NEAR(r.top(), c.out.top(), 1e-12);
    EXPECT_NEAR(r.width(), c.out.width(), 1e-12);
    EXPECT_NEAR(r.height(), c.out.height(), 1e-12);
  }
}

TEST(DefaultSize, ImagesSignaturesMarksAndFields) {
  // Pictures take 0.4 of the page width, 595 * 0.4 = 238 pt at most, and are at least 60 pt wide;
  // on a page of 100 pt the upper bound of 40 beats that 60. Signatures start at 170 pt, and their
  // height is the width divided by the aspect: 170 / 0.5 = 340 pt.
  struct Case {
    const char* name;
    QSizeF page;
    Armed armed;
    double widthPt, heightPt;  // before the 0.4 height rule
    bool scaled;
  } cases[] = {
      {"picture 2000 x 1500 on A4", {595, 842}, ArmedImage{pickedOf(2000, 1500)}, 238, 178.5, false},
      {"picture 400 x 300 on a page of 100 pt: the upper bound wins", {100, 100}, ArmedImage{pickedOf(400, 300)},
       40, 30, false},
      {"small picture is at least 60 pt", {595, 842}, ArmedImage{pickedOf(40, 20)}, 60, 30, false},
      {"signature of aspect 0.5 on A4", {595, 842}, ArmedSignature{drawnSignature(0.5)}, 170, 340, true},
      {"signature without a usable aspect is square", {595, 842}, ArmedSignature{drawnSignature(kNaN)}, 170, 170,
       false},
      {"check mark", {595, 842}, ArmedMark(MarkKind::check), 13, 13, false},
      {"cross mark", {300, 300}, ArmedMark(MarkKind::cross), 13, 13, false},
      {"checkbox", {595, 842}, ArmedMark(MarkKind::box), 13, 13, false},
      {"text field", {595, 842}, ArmedMark(MarkKind::field), 160, 20, false},
  };
  for (const auto& c : cases) {
    SessionOn s(pages({c.page}));
    const QSizeF size = s.session->defaultSize(0, c.armed);
    double w = c.widthPt / c.page.width();
    double h = c.heightPt / c.page.height();
    if (c.scaled) {
      // The width has to be scaled before h is overwritten. For the signature of 340 pt, h is 340
      // / 842 = 0.4038, so the width shrinks by 0.4 / 0.4038 and the aspect is kept.
      w *= 0.4 / h;
      h = 0.4;
    }
    EXPECT_NEAR(size.width(), w, 1e-9) << c.name;
    EXPECT_NEAR(size.height(), h, 1e-9) << c.name;
  }
}

TEST(DefaultSize, BrokenPageSizesCountAsOnePoint) {
  SessionOn s(pages({QSizeF(0, -5), QSizeF(kNaN, kInf)}));
  for (int page : {0, 1}) {
    // Zero, negative and non-finite sides are replaced by 1 one by one, so that dividing points by
    // the page size can't give an infinite or undefined fraction.
    EXPECT_EQ(s.session->pageSize(page), QSizeF(1, 1));
    const QSizeF size = s.session->defaultSize(page, ArmedImage{pickedOf(400, 300)});
    EXPECT_TRUE(std::isfinite(size.width()) && std::isfinite(size.height()));
  }
}

TEST(Placing, MarksStayArmedOtherItemsAreSelected) {
  SessionOn s;
  s.session->armMark(int(MarkKind::check));
  // One arming serves three placements, because a mark is not used up by placing it.
  for (double y : {0.2, 0.4, 0.6}) ASSERT_NE(s.session->placeArmed(0, QPointF(0.5, y)), nullptr);
  EXPECT_EQ(s.session->placements().size(), 3);
  EXPECT_TRUE(s.session->isArmed());
  EXPECT_FALSE(s.session->selectedId());
  for (const auto& p : s.session->placements()) {
    ASSERT_EQ(p->kind(), PlacementKind::ink);
    // Check marks share the ink kind with drawn signatures, so the kind alone can't tell them
    // apart; isSignature does.
    EXPECT_EQ(static_cast<InkPlacement&>(*p).signature.id, "builtin-check");
    EXPECT_FALSE(p->isSignature());
  }

  s.session->arm(ArmedSignature{drawnSignature(2)});
  // Centred on 0.99 the signature would hang over the bottom of the page, so the clamp shifts it
  // up and leaves the horizontal centre alone.
  const PlacementPtr signature = s.session->placeArmed(0, QPointF(0.5, 0.99));
  ASSERT_NE(signature, nullptr);
  EXPECT_FALSE(s.session->isArmed());
  EXPECT_EQ(s.session->selectedId(), signature->id);
  EXPECT_TRUE(signature->isSignature());
  // Centred on the point, then clamped onto the page.
  EXPECT_NEAR(signature->rect.center().x(), 0.5, 1e-9);
  EXPECT_NEAR(signature->rect.bottom(), 1, 1e-9);
}

TEST(Placing, WhatEachArmedItemBecomes) {
  // A signature that has a picture is placed as an image even though it also has strokes, and it
  // still counts as a signature.
  Signature pictured = drawnSignature(1);
  pictured.image = pickedOf(10, 10);
  struct Case {
    Armed armed;
    PlacementKind kind;
    bool signature;
  } cases[] = {
      {ArmedSignature{pictured}, PlacementKind::image, true},
      {ArmedSignature{drawnSignature(1)}, PlacementKind::ink, true},
      {ArmedImage{pickedOf(10, 10)}, PlacementKind::image, false},
      {ArmedMark(MarkKind::box), PlacementKind::checkbox, false},
      {ArmedMark(MarkKind::field), PlacementKind::textField, false},
      {ArmedMark(MarkKind::cross), PlacementKind::ink, false},
  };
  for (const auto& c : cases) {
    const PlacementPtr p = EditSession::placementFor(c.armed, 0, QRectF(0, 0, 0.1, 0.1));
    EXPECT_EQ(p->kind(), c.kind);
    EXPECT_EQ(p->isSignature(), c.signature);
  }
  // Ids are the letter p and a running number, so these two calls follow each other directly to
  // get consecutive numbers.
  const PlacementPtr first = EditSession::placementFor(ArmedMark(MarkKind::box), 0, QRectF());
  const PlacementPtr second = EditSession::placementFor(ArmedMark(MarkKind::box), 0, QRectF());
  EXPECT_TRUE(first->id.startsWith('p'));
  EXPECT_EQ(second->id.mid(1).toInt(), first->id.mid(1).toInt() + 1);
  // The mark of a checkbox follows its checked flag at the time of the call; changing the flag is
  // enough to get the other mark.
  EXPECT_EQ(static_cast<CheckboxPlacement&>(*first).signature().id, "builtin-box");
  static_cast<CheckboxPlacement&>(*first).checked = true;
  EXPECT_EQ(static_cast<CheckboxPlacement&>(*first).signature().id, "builtin-box-checked");
}

TEST(Placing, MarkKindsCarryTheirLabelsAndReplaceTheArmedMark) {
  const struct {
    MarkKind kind;
    const char* label;
    const char* noun;
    const char* mark;
  } kinds[] = {{MarkKind::check, "Vinkje", "vinkje", "builtin-check"},
               {MarkKind::cross, "Kruis", "kruis", "builtin-cross"},
               {MarkKind::box, "Selectievakje", "selectievakje", "builtin-box"},
               {MarkKind::field, "Invoerveld", "invoerveld", "builtin-box"}};
  SessionOn s;
  // Something must be armed before the loop: setMarkKind replaces the armed mark, and the loop
  // reads the armed item without testing for it.
  s.session->armMark(int(MarkKind::check));
  for (const auto& k : kinds) {
    EXPECT_EQ(markKindLabel(k.kind), k.label);
    EXPECT_EQ(markKindNoun(k.kind), k.noun);
    s.session->setMarkKind(k.kind);
    const auto& armed = std::get<ArmedMark>(*s.session->armed());
    EXPECT_EQ(armed.kind, k.kind);
    EXPECT_EQ(armed.signature.id, k.mark);
  }
  EXPECT_TRUE(ArmedMark::isBuiltin(builtinCheck()));
  EXPECT_TRUE(ArmedMark::isBuiltin(builtinCross()));
  EXPECT_FALSE(ArmedMark::isBuiltin(builtinBox()));
}

TEST(Placing, SignOnlyAndPdfaDocumentsAllowSignaturesOnly) {
  struct Case {
    const char* name;
    PdfLock lock;
    bool pdfa;
    bool markArms, signatureArms;
  } cases[] = {
      {"editable", PdfLock::none, false, true, true},
      {"sign only", PdfLock::signOnly, false, false, true},
      {"sealed", PdfLock::sealed, false, false, false},
      {"PDF/A before editing", PdfLock::none, true, false, false},
  };
  for (const auto& c : cases) {
    FakeDocumentRecipe r;
    r.lock = c.lock;
    if (c.pdfa) r.pdfa = "PDF/A-2b";
    SessionOn s(r);
    s.session->armMark(int(MarkKind::check));
    EXPECT_EQ(s.session->isArmed(), c.markArms) << c.name;
    // Disarming first makes the next isArmed speak for the signature alone, not for a check mark
    // left armed on an editable document.
    s.session->disarm();
    s.session->arm(ArmedSignature{drawnSignature(2)});
    EXPECT_EQ(s.session->isArmed(), c.signatureArms) << c.name;
    EXPECT_EQ(s.session->placeArmed(0, QPointF(0.5, 0.5)) != nullptr, c.signatureArms) << c.name;
    // Placing the signature has disarmed the session, so this starts clean. Pictures follow the
    // same rule as marks: they are refused on a sign-only document.
    s.session->arm(ArmedImage{pickedOf(10, 10)});
    EXPECT_EQ(s.session->isArmed(), c.markArms) << c.name;
  }
}

TEST(Placing, NonFiniteInputChangesNothing) {
  SessionOn s;
  s.session->armMark(int(MarkKind::check));
  const PlacementPtr mark = s.session->placeArmed(0, QPointF(0.5, 0.5));
  ASSERT_NE(mark, nullptr);
  // A copy is needed, because mark points to the live placement and would show a wrong move in
  // both values.
  const QRectF before = mark->rect;
  const auto markId = s.session->addRedaction(0, QRectF(0.1, 0.1, 0.1, 0.1))->id;
  int notified = 0;
  // Connected after the setup, so that only the refused calls below are counted.
  QObject::connect(s.session.get(), &EditSession::changed, [&] { ++notified; });
  const QPointF points[] = {{kNaN, 0.5}, {0.5, kInf}, {-kInf, -kInf}};
  // The check mark is still armed here, so a null result is due to the point and not to an empty
  // hand.
  for (const QPointF& p : points) EXPECT_EQ(s.session->placeArmed(0, p), nullptr);
  const QRectF rects[] = {QRectF(kNaN, 0, 0.1, 0.1), QRectF(0, kInf, 0.1, 0.1), QRectF(0, 0, kInf, 0.1),
                          QRectF(0, 0, 0.1, kNaN)};
  // clampRect would turn some of these into valid rectangles, such as a left of NaN into 0. The
  // session therefore has to refuse them before clamping, or the items would jump.
  for (const QRectF& r : rects) {
    s.session->move(mark->id, r);
    s.session->moveRedaction(markId, r);
    EXPECT_FALSE(s.session->addRedaction(0, r).has_value());
    EXPECT_EQ(s.session->addRedactions({{0, r}}), 0);
  }
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(s.session->placements().size(), 1);
  EXPECT_EQ(mark->rect, before);
  EXPECT_EQ(s.session->redactions().size(), 1);
  EXPECT_EQ(s.session->redactions().first().rect, QRectF(0.1, 0.1, 0.1, 0.1));
  // A page outside the document takes nothing either.
  EXPECT_EQ(s.session->placeArmed(3, QPointF(0.5, 0.5)), nullptr);
}

TEST(Placing, MoveRemoveDuplicateToggle) {
  SessionOn s;
  s.session->armMark(int(MarkKind::box));
  const PlacementPtr box = s.session->placeArmed(0, QPointF(0.5, 0.5));
  // Moving clamps like placing: 0.99 with width 0.1 ends at 0.9. QRectF compares with a small
  // tolerance, so rounding in 1 - 0.1 does no harm.
  s.session->move(box->id, QRectF(0.99, 0.2, 0.1, 0.1));
  EXPECT_EQ(box->rect, QRectF(0.9, 0.2, 0.1, 0.1));
  s.session->toggleCheckbox(box->id);
  EXPECT_TRUE(static_cast<CheckboxPlacement&>(*box).checked);
  // The copy is shifted by 0.02 both ways and then clamped: the top goes from 0.2 to 0.22, while
  // the left would be 0.92 and falls back to 0.9.
  s.session->duplicate(box->id);
  ASSERT_EQ(s.session->placements().size(), 2);
  const PlacementPtr copy = s.session->placements().last();
  EXPECT_NE(copy->id, box->id);
  EXPECT_EQ(s.session->selectedId(), copy->id);
  EXPECT_TRUE(static_cast<CheckboxPlacement&>(*copy).checked);
  EXPECT_NEAR(copy->rect.left(), 0.9, 1e-12);  // clamped at the edge
  EXPECT_NEAR(copy->rect.top(), 0.22, 1e-12);
  // Duplicating selected the copy, so this removes the copy and leaves the original.
  s.session->removeSelected();
  EXPECT_EQ(s.session->placements().size(), 1);
  EXPECT_FALSE(s.session->selectedId());
}

TEST(Placing, TogglingNeedsAnEditableDocument) {
  SessionOn s(pages({{595, 842}}, PdfLock::signOnly));
  auto box = std::make_shared<CheckboxPlacement>(0, QRectF(0.1, 0.1, 0.05, 0.05));
  // A sign-only session refuses to arm a box, so the checkbox is put straight into its list to
  // reach the check inside toggleCheckbox.
  EditSessionProbe::placements(*s.session).append(box);
  s.session->toggleCheckbox(box->id);
  EXPECT_FALSE(box->checked);
}

TEST(Selecting, NotifiesOnAChangeOnly) {
  SessionOn s;
  s.session->armMark(int(MarkKind::box));
  const QString id = s.session->placeArmedAt(0, 0.5, 0.5);
  int notified = 0;
  QObject::connect(s.session.get(), &EditSession::changed, [&] { ++notified; });
  s.session->select(id);
  s.session->select(id);
  s.session->select(QString());
  // Two of the three calls change something: the first selects the box and the last clears the
  // selection. This also relies on the box not being selected by placing it.
  EXPECT_EQ(notified, 2);
  EXPECT_FALSE(s.session->selectedId());
}

// The clip of a check mark at a known rectangle.
PlacementPtr clipMark(EditSession& session, bool cut) {
  session.armMark(int(MarkKind::check));
  const PlacementPtr mark = session.placeArmed(0, QPointF(0.5, 0.5));
  // A placed mark stays armed and unselected, so it is disarmed and selected by hand before it can
  // be copied or cut.
  session.disarm();
  session.select(mark->id);
  const auto copied = cut ? session.cutSelected() : session.copySelected();
  // A mark has no text to hand over; a text box returns its text here.
  EXPECT_EQ(copied, QString());
  // The shared pointer keeps the mark readable after a cut has taken it out of the session, so the
  // caller can still compare with its rectangle.
  return mark;
}

TEST(Clipboard, PastesLandFurtherDownEachTime) {
  // After a copy the original is still there, so the first paste already moves by 0.02. After a
  // cut the place is free and the first paste lands exactly on it; later pastes add 0.02 each.
  struct Case {
    bool cut;
    double offsets[3];
  } cases[] = {{false, {0.02, 0.04, 0.06}}, {true, {0, 0.02, 0.04}}};
  for (const auto& c : cases) {
    SessionOn s;
    const PlacementPtr mark = clipMark(*s.session, c.cut);
    EXPECT_EQ(s.session->placements().size(), c.cut ? 0 : 1);
    for (double offset : c.offsets) {
      const PlacementPtr pasted = s.session->pasteClip(0);
      ASSERT_NE(pasted, nullptr);
      EXPECT_NEAR(pasted->rect.left(), mark->rect.left() + offset, 1e-12) << "cut " << c.cut;
      EXPECT_NEAR(pasted->rect.top(), mark->rect.top() + offset, 1e-12) << "cut " << c.cut;
      EXPECT_EQ(s.session->selectedId(), pasted->id);
      EXPECT_NE(pasted->id, mark->id);
    }
  }
}

TEST(Clipboard, SharedBetweenSessionsAndSubjectToTheLock) {
  SessionOn from;
  from.session->arm(ArmedSignature{drawnSignature(3)});
  from.session->placeArmed(0, QPointF(0.5, 0.5));
  // No select is needed, since placing a signature selects it.
  EXPECT_EQ(from.session->copySelected(), QString());

  FakeDocumentRecipe signOnly = pages({{595, 842}, {300, 300}}, PdfLock::signOnly);
  signOnly.handle = 8;
  SessionOn to(signOnly);
  // Pages count from zero, so with two pages 1 is the last one that accepts a paste.
  EXPECT_NE(to.session->pasteClip(1), nullptr) << "a signature may be pasted on a sign-only document";
  EXPECT_EQ(to.session->pasteClip(2), nullptr) << "no page 2";

  // A text box is not.
  auto box = std::make_shared<TextPlacement>(0, QRectF(0.1, 0.1, 0.1, 0.1), QStringLiteral("Hallo"), 12,
                                             QColor(Qt::black), false, false, TextFont::helvetica());
  EditSessionProbe::placements(*from.session).append(box);
  // Copying the text box replaces the signature on the shared clipboard, so the next paste into
  // the sign-only session is refused.
  from.session->select(box->id);
  EXPECT_EQ(from.session->copySelected(), QStringLiteral("Hallo"));
  EXPECT_EQ(to.session->pasteClip(0), nullptr);
  EXPECT_EQ(to.session->placements().size(), 1);

  // Pasted on an editable page of another width, the box is measured again.
  SessionOn editable(pages({{300, 300}}));
  const PlacementPtr pasted = editable.session->pasteClip(0);
  ASSERT_NE(pasted, nullptr);
  // The measured size is in points and is divided by the page width of 300; the fraction 0.1 of
  // the original rectangle is not carried over.
  EXPECT_NEAR(pasted->rect.width(), box->measured().size.width() / 300, 1e-9);
  EXPECT_NEAR(pasted->rect.height(), box->measured().size.height() / 300, 1e-9);
}

TEST(Redactions, SearchResultsCloserThanTwoThousandthsMakeOneMark) {
  SessionOn s(pages({{595, 842}, {595, 842}}));
  const QRectF hit(0.1, 0.2, 0.3, 0.02);
  // The second hit lies 0.001 from the first and merges with it. The same rectangle on page 1 and
  // the one 0.003 away stay separate, which makes three new marks, two of them on page 0.
  const int added = s.session->addRedactions(
      {{0, hit}, {0, hit.translated(0.001, 0.001)}, {1, hit}, {0, hit.translated(0.003, 0)}});
  EXPECT_EQ(added, 3);
  EXPECT_EQ(s.session->redactionsOn(0).size(), 2);
  // Marks from an earlier call count too: here just the right edge differs, by 0.0015, so nothing
  // is added.
  EXPECT_EQ(s.session->addRedactions({{1, hit.adjusted(0, 0, 0.0015, 0)}}), 0);
  EXPECT_FALSE(s.session->selectedRedactionId());
}

TEST(Redactions, AddSelectMoveRemove) {
  SessionOn s;
  s.session->armMark(int(MarkKind::box));
  s.session->placeArmed(0, QPointF(0.5, 0.5));
  s.session->disarm();
  s.session->select(s.session->placements().first()->id);
  // The height of 0.0001 is raised to 0.005, and a width of 0.7 pushes the left from 0.5 back to
  // 0.3.
  const auto mark = s.session->addRedaction(0, QRectF(0.5, 0.5, 0.7, 0.0001));
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->id.startsWith('r'));
  EXPECT_EQ(mark->rect, QRectF(0.3, 0.5, 0.7, 0.005));
  EXPECT_EQ(s.session->selectedRedactionId(), mark->id);
  // There is one selection at a time: a new redaction takes it from the placement, and selecting a
  // comment below takes it from the redaction.
  EXPECT_FALSE(s.session->selectedId());
  s.session->moveRedaction(mark->id, QRectF(0.1, 0.1, 0.2, 0.2));
  EXPECT_EQ(s.session->redactions().first().rect, QRectF(0.1, 0.1, 0.2, 0.2));
  s.session->selectComment(QStringLiteral("0:3"));
  EXPECT_FALSE(s.session->selectedRedactionId());
  s.session->selectRedaction(mark->id);
  s.session->removeSelected();
  EXPECT_TRUE(s.session->redactions().isEmpty());
  s.session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.2));
  s.session->clearRedactions();
  EXPECT_FALSE(s.session->hasRedactions());
}

TEST(Disposed, NothingActsOrNotifiesAfterwards) {
  SessionOn s;
  int notified = 0;
  QObject::connect(s.session.get(), &EditSession::changed, [&] { ++notified; });
  s.session->dispose();
  // Disposing may itself notify, so the count is taken after it and later calls are measured
  // against that.
  const int afterDispose = notified;
  s.session->armMark(int(MarkKind::check));
  EXPECT_EQ(s.session->placeArmed(0, QPointF(0.5, 0.5)), nullptr);
  EXPECT_FALSE(s.session->addRedaction(0, QRectF(0.1, 0.1, 0.1, 0.1)));
  s.session->setChanged(true);
  s.session->enablePdfaEditing();
  EXPECT_EQ(notified, afterDispose);
  EXPECT_TRUE(s.session->placements().isEmpty());
  // The setChanged(true) above must have no effect on a disposed session.
  EXPECT_FALSE(s.session->dirty());
}

}  // namespace
}  // namespace folvane::app::test
