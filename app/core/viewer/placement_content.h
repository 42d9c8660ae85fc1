// What a pending placement looks like inside its rectangle, painted by one
// item for every kind: a text box's styled text stretched to the rectangle,
// an image stretched, a text field's white box with its word, and the ink of
// checkboxes, marks and drawn signatures. The same item draws the ghost of
// the armed item under the mouse.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>

#include "core/edit_session/edit_session.h"

namespace folvane::app {

// Paints one placement into a rectangle of the painter's size.
void paintPlacement(QPainter& painter, const Placement& placement, QSizeF size, double opacity);

class PlacementContentItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY sourceChanged)
  // The placement drawn; with `ghost` set the session's armed item instead.
  Q_PROPERTY(QString placementId READ placementId WRITE setPlacementId NOTIFY sourceChanged)
  Q_PROPERTY(bool ghost READ ghost WRITE setGhost NOTIFY sourceChanged)
  Q_PROPERTY(double contentOpacity READ contentOpacity WRITE setContentOpacity NOTIFY sourceChanged)

 public:
  explicit PlacementContentItem(QQuickItem* parent = nullptr);
  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  QString placementId() const { return id_; }
  void setPlacementId(const QString& id);
  bool ghost() const { return ghost_; }
  void setGhost(bool ghost);
  double contentOpacity() const { return opacity_; }
  void setContentOpacity(double opacity);
  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();

 private:
  QPointer<EditSession> session_;
  QMetaObject::Connection changed_;
  QString id_;
  bool ghost_ = false;
  double opacity_ = 1;
};

}  // namespace folvane::app
