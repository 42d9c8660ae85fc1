// The lock getters of the session over every combination of lock level,
// PDF/A, signature state, unsaved work and a running save.
#include "edit_session/session_fixture.h"

namespace folvane::app::test {
namespace {

// Builds sessions from document recipes and compares their lock getters with a fixed table or with
// rules worked out again from the loop variables. In the broad test the signature state is set on
// the document while the session is alive, and setChanged and setBusy switch the unsaved and
// saving states of the session itself. The smaller tests follow the dirty flag through pending
// items, the exception that a refused redaction throws, and the single notification for enabling
// PDF/A editing.
enum class Sigs { none, present, removable, removed };

// Sigs::none gives a default state without signatures; the other values carry one signature. A
// removed signature also counts as removable, so the getters have to test removed first.
PdfSignatureState stateOf(Sigs s) {
  switch (s) {
    case Sigs::none:
      return {};
    case Sigs::present:
      return signedState(false, false);
    case Sigs::removable:
      return signedState(true, false);
    case Sigs::removed:
      return signedState(true, true);
  }
  return {};
}

TEST(LockRules, TruthTableOfTheThreeMainRules) {
  // The document lock outranks PDF/A: with signOnly or sealed, pdfaReadOnly stays false. A
  // sign-only PDF/A file can therefore still be signed, while an unlocked PDF/A file refuses even
  // that until editing is enabled.
  struct Case {
    PdfLock lock;
    bool pdfa;
    bool pdfaReadOnly, canEdit, canSign;
  } cases[] = {
      {PdfLock::none, false, false, true, true},       {PdfLock::none, true, true, false, false},
      {PdfLock::signOnly, false, false, false, true},  {PdfLock::signOnly, true, false, false, true},
      {PdfLock::sealed, false, false, false, false},   {PdfLock::sealed, true, false, false, false},
  };
  for (const auto& c : cases) {
    FakeDocumentRecipe r;
    r.lock = c.lock;
    if (c.pdfa) r.pdfa = "PDF/A-2b";
    SessionOn s(r);
    SCOPED_TRACE(testing::Message() << "lock " << int(c.lock) << " pdfa " << c.pdfa);
    EXPECT_EQ(s.session->pdfaReadOnly(), c.pdfaReadOnly);
    EXPECT_EQ(s.session->canEdit(), c.canEdit);
    EXPECT_EQ(s.session->canSign(), c.canSign);
  }
}

TEST(LockRules, EveryGetterOverLockPdfaSignaturesDirtyAndBusy) {
  const PdfLock locks[] = {PdfLock::none, PdfLock::signOnly, PdfLock::sealed};
  const Sigs sigs[] = {Sigs::none, Sigs::present, Sigs::removable, Sigs::removed};
  // PDF/A: none, PDF/A with editing off, PDF/A with editing enabled.
  for (PdfLock lock : locks) {
    for (int pdfa = 0; pdfa < 3; ++pdfa) {
      FakeDocumentRecipe r;
      r.lock = lock;
      if (pdfa > 0) r.pdfa = "PDF/A-1b";
      SessionOn s(r);
      // One session serves the 16 inner combinations of this lock and PDF/A mode, so nothing in
      // the inner loops may undo the enabled editing.
      if (pdfa == 2) s.session->enablePdfaEditing();
      for (Sigs sig : sigs) {
        s.doc->setSignatureState(stateOf(sig));
        for (int dirty = 0; dirty < 2; ++dirty) {
          for (int busy = 0; busy < 2; ++busy) {
            s.session->setChanged(dirty);
            s.session->setBusy(busy);
            SCOPED_TRACE(testing::Message() << "lock " << int(lock) << " pdfa " << pdfa << " sigs " << int(sig)
                                            << " dirty " << dirty << " busy " << busy);
            const bool readOnly = pdfa == 1 && lock == PdfLock::none;
            const bool hasSigs = sig != Sigs::none;
            const bool removed = sig == Sigs::removed;
            const bool removable = sig == Sigs::removable || sig == Sigs::removed;
            // Removing is offered on a sealed document with a removable signature still in place.
            // Sealed with Sigs::removable gives true; signOnly with the same signature gives
            // false.
            const bool canRemove = hasSigs && !removed && removable && lock == PdfLock::sealed;
            EXPECT_EQ(s.session->pdfaReadOnly(), readOnly);
            EXPECT_EQ(s.session->canEdit(), lock == PdfLock::none && !readOnly);
            EXPECT_EQ(s.session->canSign(), lock != PdfLock::sealed && !readOnly);
            EXPECT_EQ(s.session->digitallySigned(), hasSigs && !removed);
            EXPECT_EQ(s.session->signaturesRemoved(), removed);
            EXPECT_EQ(s.session->canRemoveSignatures(), canRemove);
            // Restoring needs a session at rest: with removed signatures, one unsaved change or a
            // running save is enough to switch it off.
            EXPECT_EQ(s.session->canRestoreSignatures(), removed && !dirty && !busy);
            // The tools see no lock when another way out exists: a sealed document with a
            // removable signature reports none, and with Sigs::present it reports sealed.
            EXPECT_EQ(s.session->toolLock(), canRemove || readOnly ? PdfLock::none : lock);
            EXPECT_EQ(s.session->dirty(), bool(dirty));
          }
        }
      }
    }
  }
}

TEST(LockRules, PendingItemsMakeTheSessionDirty) {
  SessionOn s;
  EXPECT_FALSE(s.session->dirty());
  s.session->armMark(int(MarkKind::check));
  s.session->placeArmedAt(0, 0.5, 0.5);
  EXPECT_TRUE(s.session->dirty());
  s.session->remove(s.session->placements().first()->id);
  EXPECT_FALSE(s.session->dirty());
  s.session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.1));
  EXPECT_TRUE(s.session->dirty());
  EXPECT_EQ(s.session->pendingCount(), 1);
}

TEST(LockRules, RefusalsCarryTheirTexts) {
  struct Case {
    PdfLock lock;
    bool pdfa;
    const char* text;
  } cases[] = {
      {PdfLock::none, true,
       "Dit PDF/A-bestand is geopend als alleen-lezen. Kies Bewerken inschakelen om het te wijzigen."},
      {PdfLock::signOnly, false, "Dit document is vergrendeld: je kunt alleen nog een handtekening zetten."},
      {PdfLock::signOnly, true, "Dit document is vergrendeld: je kunt alleen nog een handtekening zetten."},
      {PdfLock::sealed, false, "Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd."},
  };
  for (const auto& c : cases) {
    FakeDocumentRecipe r;
    r.lock = c.lock;
    if (c.pdfa) r.pdfa = "PDF/A-3u";
    SessionOn s(r);
    try {
      // The recipe decides the refusal, not the rectangle, which is valid. ADD_FAILURE is reached
      // only if nothing was thrown.
      s.session->addRedaction(0, QRectF(0.1, 0.1, 0.2, 0.2));
      ADD_FAILURE() << "no refusal for " << c.text;
    } catch (const DocumentLockedException& e) {
      EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
      EXPECT_EQ(e.lock(), c.lock);
      EXPECT_EQ(e.pdfaReadOnly(), c.pdfa && c.lock == PdfLock::none);
    }
    EXPECT_TRUE(s.session->redactions().isEmpty());
  }
}

TEST(LockRules, PdfaEditingOnceEnabledStays) {
  FakeDocumentRecipe r;
  r.pdfa = "PDF/A-2b";
  SessionOn s(r);
  EXPECT_FALSE(s.session->canSign());
  EXPECT_EQ(s.session->toolLock(), PdfLock::none);
  int notified = 0;
  QObject::connect(s.session.get(), &EditSession::changed, [&] { ++notified; });
  s.session->enablePdfaEditing();
  s.session->enablePdfaEditing();
  // The second call finds editing already enabled and must stay silent.
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(s.session->canEdit());
}

}  // namespace
}  // namespace folvane::app::test
