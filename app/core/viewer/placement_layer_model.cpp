/*
 * Presents the session's placements on one page as pixel-based maps and turns presses, taps and
 * drags on them into session calls. The session owns the placements; this class keeps only the
 * page, its drawn size and the state of the current drag. Changes come back through the session's
 * signal, which is relayed as itemsChanged and refreshes the id list. A drag must begin with
 * moveStart or resizeStart, which record the starting values that the updates calculate from.
 */
#include "core/viewer/placement_layer_model.h"

#include "core/viewer/placement_geometry.h"

namespace folvane::app {

namespace {

QString kindName(PlacementKind kind) {
  switch (kind) {
    case PlacementKind::text:
      return QStringLiteral("text");
    case PlacementKind::image:
      return QStringLiteral("image");
    case PlacementKind::textField:
      return QStringLiteral("textField");
    case PlacementKind::checkbox:
      return QStringLiteral("checkbox");
    case PlacementKind::ink:
      return QStringLiteral("ink");
  }
  return QString();
}

// Width divided by height, used to keep proportions while resizing; checkboxes count as square,
// and so does an image without a height.
double aspectOf(const Placement& p) {
  switch (p.kind()) {
    case PlacementKind::image: {
      const auto& image = static_cast<const ImagePlacement&>(p).image;
      return image.height > 0 ? double(image.width) / image.height : 1;
    }
    case PlacementKind::ink:
      return static_cast<const InkPlacement&>(p).signature.aspect;
    default:
      return 1;
  }
}

}  // namespace

PlacementLayerModel::PlacementLayerModel(QObject* parent) : QObject(parent) {
  // Connected first, so the revision and the id list are already up to date when receivers
  // connected later hear itemsChanged.
  connect(this, &PlacementLayerModel::itemsChanged, this, &PlacementLayerModel::refresh);
}

void PlacementLayerModel::refresh() {
  ++revision_;
  QStringList ids;
  if (session_) {
    for (const PlacementPtr& p : session_->onPage(page_)) ids.append(p->id);
  }
  // Moving or restyling a placement leaves the ids equal, so idsChanged is emitted only when
  // placements come, go or change order.
  if (ids == ids_) return;
  ids_ = ids;
  emit idsChanged();
}

void PlacementLayerModel::setSession(EditSession* session) {
  if (session == session_) return;
  disconnect(changed_);
  session_ = session;
  // Signal to signal: each session change is passed on as itemsChanged, whichever page it
  // concerns.
  if (session_) changed_ = connect(session_, &EditSession::changed, this, &PlacementLayerModel::itemsChanged);
  emit itemsChanged();
}

void PlacementLayerModel::setPage(int page) {
  if (page == page_) return;
  page_ = page;
  emit itemsChanged();
}

void PlacementLayerModel::setPageWidth(double width) {
  if (width == size_.width()) return;
  size_.setWidth(width);
  emit itemsChanged();
}

void PlacementLayerModel::setPageHeight(double height) {
  if (height == size_.height()) return;
  size_.setHeight(height);
  emit itemsChanged();
}

// Callers check session_ first, as it is used here without a test. Fractions become pixels of the
// drawn page: a left edge of 0.25 on a page 600 wide gives x = 150.
QVariantMap PlacementLayerModel::itemOf(const Placement& p) const {
  const auto editing = session_->editingTextPlacement();
  const auto selected = session_->selectedId();
  const double w = p.rect.width() * size_.width();
  const double h = p.rect.height() * size_.height();
  const bool isSelected = selected && *selected == p.id;
  QVariantMap item;
  item["id"] = p.id;
  item["kind"] = kindName(p.kind());
  item["x"] = p.rect.left() * size_.width();
  item["y"] = p.rect.top() * size_.height();
  item["w"] = w;
  item["h"] = h;
  // Depends on the drawn size, so the same selected box may need the extra room at a low zoom and
  // not at a high one.
  item["room"] = handleRoom(isSelected, w, h);
  item["selected"] = isSelected;
  item["editing"] = editing && editing->id == p.id;
  return item;
}

QVariantList PlacementLayerModel::items() const {
  QVariantList list;
  if (!session_) return list;
  for (const PlacementPtr& p : session_->onPage(page_)) list.append(itemOf(*p));
  return list;
}

QVariantMap PlacementLayerModel::item(const QString& id) const {
  if (!session_) return {};
  // Looks on this page only, whereas describe() finds a placement by its id alone.
  for (const PlacementPtr& p : session_->onPage(page_)) {
    if (p->id == id) return itemOf(*p);
  }
  return {};
}

QVariantMap PlacementLayerModel::describe(const QString& id) const {
  QVariantMap map;
  const PlacementPtr p = session_ ? session_->placement(id) : nullptr;
  if (!p) return map;
  map["kind"] = kindName(p->kind());
  map["page"] = p->page;
  map["rect"] = p->rect;
  if (p->kind() == PlacementKind::text) {
    const auto& box = static_cast<const TextPlacement&>(*p);
    map["text"] = box.text;
    map["size"] = box.sizePt;
    QVariantList bold;
    // One entry for each style that charStyles() returns, in the same order.
    for (const RunStyle& style : box.charStyles()) bold.append(style.bold);
    map["bold"] = bold;
  } else if (p->kind() == PlacementKind::checkbox) {
    map["ticked"] = static_cast<const CheckboxPlacement&>(*p).checked;
  }
  return map;
}

QVariantList PlacementLayerModel::covers() const {
  QVariantList list;
  if (!session_) return list;
  for (const PlacementPtr& p : session_->onPage(page_)) {
    if (p->kind() != PlacementKind::text) continue;
    const auto& box = static_cast<const TextPlacement&>(*p);
    if (!box.replaces) continue;
    // The area of the replaced text, not the placement's own rectangle, so the cover stays where
    // it is when the new text is moved.
    const QRectF r = box.replaces->rect;
    list.append(QRectF(r.left() * size_.width(), r.top() * size_.height(), r.width() * size_.width(),
                       r.height() * size_.height()));
  }
  return list;
}

bool PlacementLayerModel::selectionHere() const {
  // An armed item takes precedence: while there is one, no selection is reported.
  if (!session_ || session_->isArmed()) return false;
  const PlacementPtr p = session_->selected();
  return p && p->page == page_;
}

double PlacementLayerModel::scale() const {
  if (!session_) return 1;
  const double widthPt = session_->pageSize(page_).width();
  // Drawn pixels per point: a page 600 points wide drawn at 900 pixels gives 1.5.
  return widthPt > 0 ? size_.width() / widthPt : 1;
}

QRectF PlacementLayerModel::ghostRect(double x, double y) const {
  if (!session_ || !session_->armed()) return {};
  const QSizeF s = session_->defaultSize(page_, *session_->armed());
  const double w = s.width() * size_.width();
  const double h = s.height() * size_.height();
  // Centred on the given point: a ghost of 80 × 40 at (100, 100) starts at (60, 80).
  return {x - w / 2, y - h / 2, w, h};
}

void PlacementLayerModel::placeAt(double x, double y) {
  if (!session_ || !session_->isArmed() || size_.width() <= 0 || size_.height() <= 0) return;
  // The session works in page fractions, so x = 300 on a page 600 wide is passed as 0.5; the size
  // check above keeps this division valid.
  session_->placeArmed(page_, QPointF(x / size_.width(), y / size_.height()));
}

void PlacementLayerModel::clearSelection() {
  if (session_) session_->select(std::optional<QString>());
}

void PlacementLayerModel::press(const QString& id) {
  if (!session_) return;
  const PlacementPtr p = session_->placement(id);
  if (!p) return;
  const auto& armed = session_->armed();
  // With a mark armed, a press acts on what is already there: it toggles a checkbox and removes a
  // built-in mark. Other placements, drawn signatures included, are selected as usual.
  const bool markArmed = armed && std::holds_alternative<ArmedMark>(*armed);
  if (markArmed && p->kind() == PlacementKind::checkbox) {
    session_->toggleCheckbox(id);
  } else if (markArmed && p->kind() == PlacementKind::ink &&
             ArmedMark::isBuiltin(static_cast<const InkPlacement&>(*p).signature)) {
    session_->remove(id);
  } else {
    session_->select(id);
  }
}

void PlacementLayerModel::tap(const QString& id) {
  // Ignored while something is armed, because press() already toggles a checkbox under an armed
  // mark and a second toggle would undo it.
  if (!session_ || session_->isArmed()) return;
  const PlacementPtr p = session_->placement(id);
  if (p && p->kind() == PlacementKind::checkbox) session_->toggleCheckbox(id);
}

void PlacementLayerModel::doubleTap(const QString& id) {
  if (!session_) return;
  const PlacementPtr p = session_->placement(id);
  if (p && p->kind() == PlacementKind::text) session_->startPlacementTextEdit(id);
}

void PlacementLayerModel::moveStart(const QString& id) {
  if (!session_) return;
  const PlacementPtr p = session_->placement(id);
  if (!p) return;
  session_->select(id);
  // The fixed starting point of the whole drag; moveUpdate ignores calls while it is empty.
  dragStart_ = p->rect;
  changeNoted_ = false;
}

// Tells the session once per drag, just before the first real change, so a drag of many steps is
// noted as one change and a press without movement as none. Both start methods clear the flag.
void PlacementLayerModel::noteChangeOnce(const QString& id) {
  if (changeNoted_) return;
  changeNoted_ = true;
  session_->noteChange(id);
}

void PlacementLayerModel::moveUpdate(const QString& id, double dx, double dy) {
  if (!session_ || !dragStart_) return;
  noteChangeOnce(id);
  // dx and dy are the total travel since moveStart. On a page 600 wide, updates of 30 and then 60
  // put the box 0.05 and then 0.1 from its start, not 0.15.
  session_->move(id, movedRect(*dragStart_, QPointF(dx, dy), size_));
}

void PlacementLayerModel::moveEnd() { dragStart_.reset(); }

void PlacementLayerModel::resizeStart(const QString& id) {
  if (!session_) return;
  const PlacementPtr p = session_->placement(id);
  if (!p) return;
  resizeTravel_ = 0;
  changeNoted_ = false;
  resizeStartWidth_ = p->rect.width();
  // Only text is resized through its font size; other kinds leave the old value, which
  // resizeUpdate does not read for them.
  if (p->kind() == PlacementKind::text) resizeStartSize_ = static_cast<const TextPlacement&>(*p).sizePt;
}

void PlacementLayerModel::resizeUpdate(const QString& id, double dx, double dy) {
  if (!session_) return;
  const PlacementPtr p = session_->placement(id);
  if (!p) return;
  noteChangeOnce(id);
  switch (p->kind()) {
    case PlacementKind::text: {
      // Here dx is the step since the previous update, unlike in moveUpdate, so the steps are
      // added up.
      resizeTravel_ += dx;
      const double factor = textResizeFactor(resizeTravel_, resizeStartWidth_, size_.width());
      // Calculated from the starting size, so factors do not compound: a 12 point box 100 pixels
      // wide dragged by 20 and then 30 has a factor of 1.5 and becomes 18 points.
      session_->setTextStyle(id, resizeStartSize_ * factor, std::nullopt, std::nullopt);
      break;
    }
    case PlacementKind::textField:
      // The step is applied to the rectangle the session holds now, so the limits count anew at
      // each update.
      session_->move(id, resizedField(p->rect, QPointF(dx, dy), size_));
      break;
    default:
      // Only dx matters for these kinds; the height comes from the aspect.
      session_->move(id, resizedKeepingAspect(p->rect, dx, aspectOf(*p), size_));
      break;
  }
}

}  // namespace folvane::app
