// What the status overlay shows of the session: the pill of an armed item
// and the bar of a selected pending placement with its text controls.
#include "core/edit_session/text_placement.h"
#include "core/viewer/placement_texts.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

// An empty map means that nothing is armed, so the overlay can test for its keys.
QVariantMap ViewerState::pill() const {
  QVariantMap map;
  const auto& armed = session_->armed();
  if (!armed) return map;
  const PillTexts texts = pillTexts(*armed);
  map["icon"] = texts.icon;
  map["text"] = texts.text;
  map["button"] = texts.button;
  map["mark"] = std::holds_alternative<ArmedMark>(*armed);
  return map;
}

QVariantMap ViewerState::selectionBar() const {
  QVariantMap map;
  const PlacementPtr p = session_->selected();
  // While a text box is typed in, the bar stays empty even though a placement is selected.
  if (!p || session_->editingTextPlacement()) return map;
  map["id"] = p->id;
  map["label"] = selectionBarLabel(*p);
  map["text"] = p->kind() == PlacementKind::text;
  // The keys size, bold and ring exist for text boxes only, so a reader must check "text" first.
  // The kind check is also what makes the static_cast valid.
  if (p->kind() == PlacementKind::text) {
    const auto& box = static_cast<const TextPlacement&>(*p);
    map["size"] = sizeLabel(box.sizePt);
    map["bold"] = box.bold;
    map["ring"] = ringedDot(box.color);
  }
  return map;
}

void ViewerState::setSelectedTextSize(bool larger) {
  const PlacementPtr p = session_->selected();
  if (disposed_ || !p || p->kind() != PlacementKind::text) return;
  const double size = static_cast<const TextPlacement&>(*p).sizePt;
  // The optional arguments are size, colour and bold, in that order. Each of these controls passes
  // just its own value and nullopt for the other two.
  session_->setTextStyle(p->id, larger ? largerSize(size) : smallerSize(size), std::nullopt, std::nullopt);
}

void ViewerState::toggleSelectedBold() {
  const PlacementPtr p = session_->selected();
  if (disposed_ || !p || p->kind() != PlacementKind::text) return;
  session_->setTextStyle(p->id, std::nullopt, std::nullopt, !static_cast<const TextPlacement&>(*p).bold);
}

void ViewerState::setSelectedColor(int dot) {
  const PlacementPtr p = session_->selected();
  // The range is checked before colourDots() is indexed: with n dots, 0 to n - 1 are accepted, and
  // -1 or n leaves the box as it is.
  if (disposed_ || !p || p->kind() != PlacementKind::text || dot < 0 || dot >= colourDots().size()) return;
  session_->setTextStyle(p->id, std::nullopt, colourDots()[dot].color, std::nullopt);
}

void ViewerState::startTypingSelected() {
  const PlacementPtr p = session_->selected();
  if (!disposed_ && p && p->kind() == PlacementKind::text) session_->startPlacementTextEdit(p->id);
}

}  // namespace folvane::app
