// One page's pending placements as the placement layer shows them, and the
// gestures on them: pressing, tapping and double tapping a box, moving it
// from where the drag began, resizing it by kind, and placing the armed item
// where the page is clicked. Positions in, and rectangles out, are logical
// pixels of the page drawn at pageWidth × pageHeight.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantList>
#include <optional>

#include "core/edit_session/edit_session.h"

namespace folvane::app {

class PlacementLayerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY itemsChanged)
  Q_PROPERTY(int page READ page WRITE setPage NOTIFY itemsChanged)
  Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth NOTIFY itemsChanged)
  Q_PROPERTY(double pageHeight READ pageHeight WRITE setPageHeight NOTIFY itemsChanged)
  // Each: id, kind ("text", "image", "textField", "checkbox", "ink"), x, y,
  // w, h, room (the handle room), selected, editing (typed in).
  Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
  // The ids of the page's placements in the session's order; changes only
  // when placements come or go, so the boxes on the screen (and a drag or
  // typing in one of them) outlive a move or a keystroke. `revision` counts
  // every change of what `item` answers.
  Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)
  Q_PROPERTY(int revision READ revision NOTIFY itemsChanged)
  // Rectangles (pixels) of existing text that pending boxes replace.
  Q_PROPERTY(QVariantList covers READ covers NOTIFY itemsChanged)
  Q_PROPERTY(bool armed READ armed NOTIFY itemsChanged)
  Q_PROPERTY(bool selectionHere READ selectionHere NOTIFY itemsChanged)
  // Points per logical pixel the editor draws with (drawn width / width in points).
  Q_PROPERTY(double scale READ scale NOTIFY itemsChanged)

 public:
  explicit PlacementLayerModel(QObject* parent = nullptr);

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  int page() const { return page_; }
  void setPage(int page);
  double pageWidth() const { return size_.width(); }
  void setPageWidth(double width);
  double pageHeight() const { return size_.height(); }
  void setPageHeight(double height);
  QVariantList items() const;
  QStringList ids() const { return ids_; }
  int revision() const { return revision_; }
  // One entry of `items` by id; empty when it is not on this page.
  Q_INVOKABLE QVariantMap item(const QString& id) const;
  // What a placement holds: kind, text and, per character, whether it is
  // bold (text box), ticked (checkbox). For inspection.
  Q_INVOKABLE QVariantMap describe(const QString& id) const;
  QVariantList covers() const;
  bool armed() const { return session_ && session_->isArmed(); }
  bool selectionHere() const;
  double scale() const;

  // The ghost of the armed item centred on a point, in pixels.
  Q_INVOKABLE QRectF ghostRect(double x, double y) const;
  // A click on the page while armed places the item there.
  Q_INVOKABLE void placeAt(double x, double y);
  // A tap on free page area clears the placement selection.
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void press(const QString& id);
  Q_INVOKABLE void tap(const QString& id);
  Q_INVOKABLE void doubleTap(const QString& id);
  Q_INVOKABLE void moveStart(const QString& id);
  // The pointer's total travel since the move began.
  Q_INVOKABLE void moveUpdate(const QString& id, double dx, double dy);
  Q_INVOKABLE void moveEnd();
  Q_INVOKABLE void resizeStart(const QString& id);
  // The pointer's travel since the last update.
  Q_INVOKABLE void resizeUpdate(const QString& id, double dx, double dy);

 signals:
  void itemsChanged();
  void idsChanged();

 private:
  QSizeF size() const { return size_; }
  QVariantMap itemOf(const Placement& p) const;
  void refresh();
  // The first update of a move or resize keeps the state before it for undo.
  void noteChangeOnce(const QString& id);

  QPointer<EditSession> session_;
  QMetaObject::Connection changed_;
  int page_ = 0;
  QSizeF size_;
  QStringList ids_;
  int revision_ = 0;
  std::optional<QRectF> dragStart_;
  double resizeTravel_ = 0;
  double resizeStartWidth_ = 1;
  double resizeStartSize_ = 12;
  bool changeNoted_ = false;
};

}  // namespace folvane::app
