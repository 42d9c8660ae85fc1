// Pending items of every kind, put straight into a session's list.
#pragma once

#include "core/edit_session/edit_session.h"
#include "core/edit_session/text_placement.h"

namespace folvane::app {

struct EditSessionProbe {
  static QList<PlacementPtr>& placements(EditSession& s) { return s.placements_; }
  static QList<RedactionMark>& redactions(EditSession& s) { return s.redactions_; }
  static QList<TextChange>& textChanges(EditSession& s) { return s.textChanges_; }
  static void setBusy(EditSession& s, bool busy) { s.busy_ = busy; }
};

namespace test {

inline std::shared_ptr<TextPlacement> textBox(int page, const QString& text, QRectF rect = QRectF(0.1, 0.1, 0.3, 0.05)) {
  return std::make_shared<TextPlacement>(page, rect, text, 12, QColor(Qt::black), false, false, TextFont::helvetica());
}

inline PlacementPtr imageAt(int page) {
  PickedImage image;
  image.width = 2;
  image.height = 1;
  image.rgba = QByteArray(8, char(0x7f));
  return std::make_shared<ImagePlacement>(page, QRectF(0.5, 0.5, 0.2, 0.1), image);
}

inline PlacementPtr checkMarkAt(int page) {
  return std::make_shared<InkPlacement>(page, QRectF(0.6, 0.1, 0.03, 0.02), builtinCheck());
}

// A drawn signature from the library, pending on `page`.
inline PlacementPtr signatureAt(int page) {
  Signature sig;
  sig.id = QStringLiteral("sig-1");
  sig.name = QStringLiteral("Handtekening");
  sig.strokes = {{QPointF(0, 0), QPointF(0.5, 1), QPointF(1, 0)}};
  sig.color = QColor(Qt::black);
  sig.strokeWidth = 1;
  return std::make_shared<InkPlacement>(page, QRectF(0.2, 0.6, 0.3, 0.1), sig);
}

inline PlacementPtr textFieldAt(int page, double top) {
  return std::make_shared<TextFieldPlacement>(page, QRectF(0.1, top, 0.3, 0.04));
}

inline PlacementPtr checkboxAt(int page, double top, bool checked) {
  auto box = std::make_shared<CheckboxPlacement>(page, QRectF(0.5, top, 0.03, 0.02));
  box->checked = checked;
  return box;
}

// A text box, an image, a check mark, three text fields and two checkboxes,
// interleaved as a user might place them.
inline QList<PlacementPtr> mixedItems() {
  return {textBox(0, QStringLiteral("Hallo wereld")), textFieldAt(0, 0.3), imageAt(0), checkboxAt(0, 0.4, true),
          textFieldAt(0, 0.5), checkMarkAt(0), checkboxAt(0, 0.6, false), textFieldAt(0, 0.7)};
}

}  // namespace test
}  // namespace folvane::app
