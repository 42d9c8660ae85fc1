// The C++ behind one page's redaction layer: the page's marks for drawing,
// and the gestures that make, select, move, resize and remove them through
// the editing session. Marks are made only while the layer is active. A mark
// refused because the document cannot be edited becomes a notice; no
// failure leaves a gesture handler.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantList>

#include "core/edit_session/edit_session.h"

namespace folvane::app {

class RedactLayerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(EditSession* session READ session WRITE setSession NOTIFY sessionChanged)
  Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // The page's marks in the session's order: {id, left, top, right,
  // bottom, selected}, in page fractions.
  Q_PROPERTY(QVariantList marks READ marks NOTIFY marksChanged)
  Q_PROPERTY(bool hasMarks READ hasMarks NOTIFY marksChanged)

 public:
  explicit RedactLayerModel(QObject* parent = nullptr);

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  int page() const { return page_; }
  void setPage(int page);
  bool active() const { return active_; }
  void setActive(bool active);
  QVariantList marks() const;
  bool hasMarks() const;

  // Drag to mark: the start clears the selected mark; the end (pixels, on a
  // page drawn at width × height) adds a mark when the drag is at least
  // 4 px each way. Answers whether a mark was added.
  Q_INVOKABLE void beginDrag();
  Q_INVOKABLE bool finishDrag(double fromX, double fromY, double toX, double toY, double width, double height);
  // A tap on the page: marks the text item under it, once the page's items
  // have come (a failure to read them marks nothing, silently).
  Q_INVOKABLE void tapAt(double x, double y, double width, double height);

  // Mark boxes.
  Q_INVOKABLE void select(const QString& id);
  Q_INVOKABLE void beginMove(const QString& id);
  Q_INVOKABLE void moveBy(const QString& id, double offsetX, double offsetY, double width, double height);
  Q_INVOKABLE void endMove(const QString& id);
  Q_INVOKABLE void resizeBy(const QString& id, double dx, double dy, double width, double height);
  Q_INVOKABLE void remove(const QString& id);

 signals:
  void sessionChanged();
  void pageChanged();
  void activeChanged();
  void marksChanged();
  // A refusal to show in the viewer's notice.
  void notice(const QString& text);
  // A tap was handled (with or without a new mark); for tests and tools.
  void tapDone(bool marked);

 private:
  bool add(const QRectF& rect);
  std::optional<RedactionMark> markOf(const QString& id) const;

  QPointer<EditSession> session_;
  QMetaObject::Connection sessionChanged_;
  int page_ = 0;
  bool active_ = false;
  QHash<QString, QRectF> moveStart_;
};

}  // namespace folvane::app
