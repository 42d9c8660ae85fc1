// Arming, placing, selecting, moving, copying and removing placements.
#include <cmath>

#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_clamp.h"

namespace folvane::app {

namespace {

// The clipboard of placements, shared by every session of the process.
struct PlacementClip {
  // A copy of its own, so later edits to the placement it came from do not change what is pasted.
  PlacementPtr clip;
  // Pastes since the last copy, which sets how far the next one is shifted. It is -1 after a cut.
  int pasteCount = 0;
};

PlacementClip& clipboard() {
  static PlacementClip clip;
  return clip;
}

// An aspect that is no positive finite number counts as square.
double usableAspect(double aspect) { return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0; }

}  // namespace

// --- arming and placing

void EditSession::arm(const Armed& armed) {
  // Arming clears the selection, and a refused request leaves both the armed item and the
  // selection as they were.
  if (disposed_ || !armAllowed(armed)) return;
  armed_ = armed;
  selectedId_.reset();
  notify();
}

void EditSession::armMark(int kind) {
  // The bound takes field as the highest kind. A kind added after it in the enumeration would be
  // ignored here and in setMarkKindIndex.
  if (kind < 0 || kind > static_cast<int>(MarkKind::field)) return;
  arm(ArmedMark(static_cast<MarkKind>(kind)));
}

void EditSession::disarm() {
  if (disposed_ || !armed_) return;
  armed_.reset();
  notify();
}

void EditSession::setMarkKind(MarkKind kind) {
  if (disposed_) return;
  markKind_ = kind;
  // A mark that is already armed switches to the new kind. An armed signature or image stays as it
  // is, and the kind is only remembered.
  if (armed_ && std::holds_alternative<ArmedMark>(*armed_)) armed_ = ArmedMark(kind);
  notify();
}

void EditSession::setMarkKindIndex(int kind) {
  if (kind < 0 || kind > static_cast<int>(MarkKind::field)) return;
  setMarkKind(static_cast<MarkKind>(kind));
}

// Widths are chosen in points and returned as fractions of the page. On a page of 600 by 800
// points, a field 160 wide with aspect 8 is 20 high, which gives about 0.267 by 0.025. An image
// 1000 wide starts at 750 points and is held to 240.
QSizeF EditSession::defaultSize(int page, const Armed& armed) const {
  const QSizeF pageSizePt = pageSize(page);
  double width = 13;
  double aspect = 1;
  if (const auto* signature = std::get_if<ArmedSignature>(&armed)) {
    width = 170;
    aspect = signature->signature.aspect;
  } else if (const auto* image = std::get_if<ArmedImage>(&armed)) {
    // On a page narrower than 150 points the bounds cross: the upper wins.
    width = clampValue(image->image.width * 0.75, 60, 0.4 * pageSizePt.width());
    aspect = image->image.height > 0 ? double(image->image.width) / image->image.height : 1.0;
  } else if (const auto* mark = std::get_if<ArmedMark>(&armed)) {
    if (mark->kind == MarkKind::field) {
      width = 160;
      aspect = 8;
    } else {
      aspect = mark->signature.aspect;
    }
  }
  aspect = usableAspect(aspect);
  double widthFraction = width / pageSizePt.width();
  double heightFraction = width / aspect / pageSizePt.height();
  // Height is capped at 0.4 of the page, and the width shrinks by the same factor to keep the
  // aspect. A signature with aspect 0.425 on that page would be 400 points high, or 0.5; the scale
  // of 0.8 takes its width from about 0.283 to 0.227.
  if (heightFraction > 0.4) {
    const double scale = 0.4 / heightFraction;
    widthFraction *= scale;
    heightFraction = 0.4;
  }
  return QSizeF(widthFraction, heightFraction);
}

PlacementPtr EditSession::placementFor(const Armed& armed, int page, const QRectF& rect) {
  if (const auto* signature = std::get_if<ArmedSignature>(&armed)) {
    // A signature that carries an image becomes an image placement; one without becomes ink.
    if (signature->signature.image) {
      return std::make_shared<ImagePlacement>(page, rect, *signature->signature.image, signature->signature.name);
    }
    return std::make_shared<InkPlacement>(page, rect, signature->signature);
  }
  if (const auto* image = std::get_if<ArmedImage>(&armed)) {
    return std::make_shared<ImagePlacement>(page, rect, image->image);
  }
  const auto& mark = std::get<ArmedMark>(armed);
  switch (mark.kind) {
    case MarkKind::box:
      return std::make_shared<CheckboxPlacement>(page, rect);
    case MarkKind::field:
      return std::make_shared<TextFieldPlacement>(page, rect);
    // Check and cross have no placement type of their own and leave the switch to be drawn as ink.
    case MarkKind::check:
    case MarkKind::cross:
      break;
  }
  return std::make_shared<InkPlacement>(page, rect, markSignature(mark.kind));
}

PlacementPtr EditSession::placeArmed(int page, QPointF point) {
  // Permission is tested again here because it may have changed since the item was armed.
  if (disposed_ || !armed_ || !armAllowed(*armed_)) return nullptr;
  if (!isFinitePoint(point) || !validPage(page)) return nullptr;
  const Armed armed = *armed_;
  const QSizeF size = defaultSize(page, armed);
  // The point is the centre of the new placement, in page fractions. A field of 0.267 by 0.025
  // placed at (0.5, 0.5) starts near (0.367, 0.4875) before clamping.
  const QRectF rect = clampRect(
      QRectF(point.x() - size.width() / 2, point.y() - size.height() / 2, size.width(), size.height()));
  PlacementPtr placed = placementFor(armed, page, rect);
  placements_.append(placed);
  if (std::holds_alternative<ArmedMark>(armed)) {
    // Marks stay armed, so they can be set one after another.
    selectedId_.reset();
  } else {
    armed_.reset();
    selectedId_ = placed->id;
  }
  notify();
  return placed;
}

QString EditSession::placeArmedAt(int page, double x, double y) {
  const PlacementPtr placed = placeArmed(page, QPointF(x, y));
  return placed ? placed->id : QString();
}

// --- selection and editing

PlacementPtr EditSession::placement(const QString& id) const {
  for (const PlacementPtr& p : placements_) {
    if (p->id == id) return p;
  }
  return nullptr;
}

// Null also when the selected id no longer matches a placement in the list.
PlacementPtr EditSession::selected() const { return selectedId_ ? placement(*selectedId_) : nullptr; }

QList<PlacementPtr> EditSession::onPage(int page) const {
  QList<PlacementPtr> found;
  for (const PlacementPtr& p : placements_) {
    if (p->page == page) found.append(p);
  }
  return found;
}

void EditSession::select(const QString& id) { select(id.isEmpty() ? std::nullopt : std::optional<QString>(id)); }

void EditSession::select(const std::optional<QString>& id) {
  if (disposed_ || id == selectedId_) return;
  selectedId_ = id;
  notify();
}

// No undo step is recorded here. To make a move undoable, noteChange has to be called before it,
// while the old rectangle is still in place.
void EditSession::move(const QString& id, const QRectF& rect) {
  if (disposed_ || !isFiniteRect(rect)) return;
  const PlacementPtr p = placement(id);
  if (!p) return;
  p->rect = clampRect(rect);
  notify();
}

// Stores the present rectangle, text size and selection, so it must run before the change it is
// meant to undo. The step keeps a pointer to the placement itself, and undo writes the old values
// back into it.
void EditSession::noteChange(const QString& id) {
  if (disposed_) return;
  const PlacementPtr p = placement(id);
  if (!p) return;
  PlacementStep step{QDateTime::currentDateTime(), p};
  step.rect = p->rect;
  if (p->kind() == PlacementKind::text) step.sizePt = static_cast<const TextPlacement&>(*p).sizePt;
  step.selected = selectedId_;
  placementSteps_.append(step);
}

void EditSession::remove(const QString& id) {
  if (disposed_) return;
  takePlacement(id, true);
  notify();
}

// With record false the placement leaves without an undo step. An unknown id gives index -1 and
// removes nothing.
void EditSession::takePlacement(const QString& id, bool record) {
  const qsizetype index = placements_.indexOf(placement(id));
  if (index >= 0 && record) {
    // The step is taken before the removal because it needs the placement, its index and the
    // selection as they are now.
    PlacementStep step{QDateTime::currentDateTime(), placements_.at(index), true, index};
    step.selected = selectedId_;
    placementSteps_.append(step);
  }
  if (index >= 0) placements_.removeAt(index);
  if (selectedId_ == id) selectedId_.reset();
  if (editingId_ == id) editingId_.reset();
}

// Works from the newest step back and stops at the first that can still be undone. Older stale
// steps stay until they become the last.
void EditSession::dropStaleSteps() {
  while (!placementSteps_.isEmpty()) {
    const PlacementStep& step = placementSteps_.last();
    const PlacementPtr present = placement(step.placement->id);
    // A removal is undone while the placement is out of the list; a move or
    // resize while the same placement is still in it.
    if (step.removed ? !present : present == step.placement) return;
    placementSteps_.removeLast();
  }
}

void EditSession::undoPlacementStep() {
  dropStaleSteps();
  if (placementSteps_.isEmpty()) return;
  const PlacementStep step = placementSteps_.takeLast();
  if (step.removed) {
    // The list may have become shorter since the removal. A step with index 4 and only two
    // placements left inserts at 2, the end.
    placements_.insert(std::min(step.index, placements_.size()), step.placement);
  } else {
    step.placement->rect = step.rect;
    if (step.sizePt) static_cast<TextPlacement&>(*step.placement).sizePt = *step.sizePt;
  }
  // This comes after the insertion, so a placement just brought back can be selected again. An id
  // that is no longer in the list clears the selection.
  selectedId_ = step.selected && placement(*step.selected) ? step.selected : std::nullopt;
}

void EditSession::duplicate(const QString& id) {
  if (disposed_) return;
  const PlacementPtr p = placement(id);
  if (!p) return;
  // The small shift keeps the copy from covering its source exactly, unless clamping at the page
  // edge limits it.
  PlacementPtr copy = p->copyTo(p->page, clampRect(p->rect.translated(0.02, 0.02)));
  placements_.append(copy);
  selectedId_ = copy->id;
  notify();
}

void EditSession::toggleCheckbox(const QString& id) {
  if (disposed_ || !canEdit()) return;
  const PlacementPtr p = placement(id);
  // The kind test is what makes the cast below valid.
  if (!p || p->kind() != PlacementKind::checkbox) return;
  auto* box = static_cast<CheckboxPlacement*>(p.get());
  box->checked = !box->checked;
  notify();
}

void EditSession::removeSelected() {
  if (disposed_) return;
  if (selected()) remove(*selectedId_);
  if (selectedRedactionId_) removeRedaction(*selectedRedactionId_);
}

// Turns the measured size from points into page fractions and keeps the top left corner where it
// fits. Size must come first, because it limits the position: a box 0.3 wide at left 0.8 moves to
// 0.7.
void EditSession::remeasure(TextPlacement& box) const {
  const TextMeasure m = box.measured();
  const QSizeF pagePt = pageSize(box.page);
  const double width = clampValue(m.size.width() / pagePt.width(), 0.005, 1);
  const double height = clampValue(m.size.height() / pagePt.height(), 0.005, 1);
  const double left = clampValue(box.rect.left(), 0, 1 - width);
  const double top = clampValue(box.rect.top(), 0, 1 - height);
  box.rect = QRectF(left, top, width, height);
}

// --- clipboard

bool EditSession::hasClip() { return clipboard().clip != nullptr; }

// No value means nothing was copied. A text placement returns its text and other kinds return an
// empty string, so callers must tell an empty string from no value.
std::optional<QString> EditSession::copySelected() {
  if (disposed_) return std::nullopt;
  const PlacementPtr p = selected();
  if (!p) return std::nullopt;
  clipboard().clip = p->copyTo(p->page, p->rect);
  clipboard().pasteCount = 0;
  if (p->kind() == PlacementKind::text) return static_cast<const TextPlacement*>(p.get())->text;
  return QString();
}

std::optional<QString> EditSession::cutSelected() {
  const std::optional<QString> copied = copySelected();
  if (!copied) return copied;
  remove(*selectedId_);
  // Set after copySelected, which resets the count to 0. With -1 the first paste is shifted by 0
  // and lands where the placement was cut.
  clipboard().pasteCount = -1;
  return copied;
}

PlacementPtr EditSession::pasteClip(int page) {
  const PlacementPtr clip = clipboard().clip;
  if (disposed_ || !clip || !validPage(page)) return nullptr;
  // Without the right to edit, a session that may sign can still paste a signature, but no other
  // kind.
  if (!canEdit() && !(canSign() && clip->isSignature())) return nullptr;
  const int n = clipboard().pasteCount;
  clipboard().pasteCount = n + 1;
  // After a copy the pastes are shifted by 0.02, 0.04 and so on; after a cut by 0, then 0.02. The
  // count is shared, so pastes in another session continue the row.
  const double shift = (n + 1) * 0.02;
  PlacementPtr copy = clip->copyTo(page, clampRect(clip->rect.translated(shift, shift)));
  // The clip's size is in fractions of its old page, so text is measured again for the size of the
  // page it lands on.
  if (copy->kind() == PlacementKind::text) remeasure(*static_cast<TextPlacement*>(copy.get()));
  placements_.append(copy);
  armed_.reset();
  selectedId_ = copy->id;
  notify();
  return copy;
}

}  // namespace folvane::app
