// A session on a document of the stand-in core, with its services recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/edit_session/document_locked.h"
#include "core/edit_session/edit_session.h"
#include "support/fake_document.h"

namespace folvane::app {

// Gives tests a session on a fake document, access to its private lists and ready-made signatures
// and pictures. The probe returns references to the session's own containers, so changes made
// through them skip the lock checks, clamping and notifications of the public methods.
struct EditSessionProbe {
  static QList<PlacementPtr>& placements(EditSession& s) { return s.placements_; }
  static QMap<int, QList<PendingText>>& pendingTexts(EditSession& s) { return s.pendingTexts_; }
  static QMap<int, QFuture<QList<DocComment>>>& commentCache(EditSession& s) { return s.commentCache_; }
};

namespace test {

using folvane::test::FakeDocumentRecipe;

struct SessionOn {
  explicit SessionOn(const FakeDocumentRecipe& recipe = {}, bool changed = false,
                     EditSession::Services services = EditSession::Services::standard())
      : doc(folvane::test::openFakeDocument(recipe)),
        session(std::make_unique<EditSession>(doc.get(), changed, nullptr, std::move(services))) {}
  // Must stay declared before session: it is opened first, its raw pointer goes to the session,
  // and it is destroyed after the session.
  std::shared_ptr<PdfDocument> doc;
  std::unique_ptr<EditSession> session;
};

// The state holds one signature whatever the flags say, even when removed is true.
inline PdfSignatureState signedState(bool removable, bool removed) {
  PdfSignatureState state;
  PdfSignatureInfo info;
  info.signer = std::string("Test Ondertekenaar");
  info.verified = true;
  info.trusted = true;
  state.signatures.push_back(info);
  state.removable = removable;
  state.removed = removed;
  return state;
}

inline Signature drawnSignature(double aspect) {
  Signature s;
  s.id = QStringLiteral("sig-1");
  s.name = QStringLiteral("Mijn handtekening");
  s.strokes = {{QPointF(0, 0), QPointF(1, 1)}};
  s.aspect = aspect;
  s.color = Qt::blue;
  s.strokeWidth = 0.02;
  return s;
}

// Sets the dimensions alone and leaves the pixel data empty, which is enough for sizing and
// placing.
inline PickedImage pickedOf(int width, int height) {
  PickedImage p;
  p.width = width;
  p.height = height;
  return p;
}

}  // namespace test
}  // namespace folvane::app
