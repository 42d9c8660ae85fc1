#pragma once
// The signature pad behind its screen: drawing strokes with a chosen ink and
// pen, or importing a picture of a signature; its result is a new
// signature or nothing. It stores nothing itself.
#include <QColor>
#include <QFuture>
#include <QObject>
#include <QPointF>
#include <QUrl>
#include <optional>

#include "core/async/async_task.h"
#include "core/async/shared_promise.h"
#include "core/edit_session/signature.h"

namespace folvane::app {

class SignaturePadModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString suggestedName READ suggestedName CONSTANT)
  Q_PROPERTY(int colorIndex READ colorIndex WRITE setColorIndex NOTIFY changed)
  Q_PROPERTY(int penIndex READ penIndex WRITE setPenIndex NOTIFY changed)
  Q_PROPERTY(QColor inkColor READ inkColor NOTIFY changed)
  Q_PROPERTY(double penWidth READ penWidth NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(bool hasStrokes READ hasStrokes NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool dragHover READ dragHover WRITE setDragHover NOTIFY changed)
  Q_PROPERTY(bool removeBackground READ removeBackground WRITE setRemoveBackground NOTIFY changed)
  Q_PROPERTY(bool hasFile READ hasFile NOTIFY changed)
  Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool closed READ closed NOTIFY changed)

 public:
  enum Mode { draw = 0, image = 1 };
  static constexpr double kMinStep = 1.2;
  static constexpr double kAspect = 3.0;

  explicit SignaturePadModel(QString suggestedName, QObject* parent = nullptr);
  ~SignaturePadModel() override;

  // The pad's result: the new signature, or none when it closed otherwise.
  QFuture<std::optional<Signature>> result() const { return _result.future(); }

  static QColor colorAt(int index);
  static QString colorName(int index);
  static double penAt(int index);
  Q_INVOKABLE QString penName(int index) const;
  Q_INVOKABLE QString colorNameAt(int index) const { return colorName(index); }
  Q_INVOKABLE QColor colorValueAt(int index) const { return colorAt(index); }

  int mode() const { return _mode; }
  void setMode(int mode);
  QString name() const { return _name; }
  void setName(const QString& name);
  QString suggestedName() const { return _suggested; }
  int colorIndex() const { return _color; }
  void setColorIndex(int index);
  int penIndex() const { return _pen; }
  void setPenIndex(int index);
  QColor inkColor() const { return colorAt(_color); }
  double penWidth() const { return penAt(_pen); }
  bool empty() const;
  bool hasStrokes() const { return !_strokes.isEmpty(); }
  bool busy() const { return _busy; }
  bool dragHover() const { return _dragHover; }
  void setDragHover(bool hover);
  bool removeBackground() const { return _removeBackground; }
  void setRemoveBackground(bool remove);
  bool hasFile() const { return !_bytes.isEmpty(); }
  bool hasPicture() const { return _picture.has_value(); }
  QString error() const { return _error; }
  bool closed() const { return _closed; }
  const QList<QList<QPointF>>& strokes() const { return _strokes; }
  const std::optional<PickedImage>& picture() const { return _picture; }

  // Pointer input on the drawing area (pixels of the area).
  Q_INVOKABLE void press(qreal x, qreal y, bool mouse, int buttons);
  Q_INVOKABLE void move(qreal x, qreal y);
  Q_INVOKABLE void release();
  Q_INVOKABLE void undo();
  Q_INVOKABLE void clear();
  // A chosen or dropped file (the first of several); a local file only.
  Q_INVOKABLE void loadFile(const QUrl& url);
  Q_INVOKABLE void loadDropped(const QList<QUrl>& urls);
  QFuture<void> loadBytes(const QByteArray& bytes, const QString& fileName);
  // "Bewaren" and Ctrl+Enter: closes with the signature when there is one.
  Q_INVOKABLE bool save();
  // Closes without a result.
  Q_INVOKABLE void close();

 signals:
  void changed();
  void inkChanged();
  void pictureChanged();

 private:
  Async<void> process();
  void finish(std::optional<Signature> signature);

  QString _suggested;
  QString _name;
  int _mode = draw;
  int _color = 0;
  int _pen = 1;
  QList<QList<QPointF>> _strokes;
  bool _drawing = false;
  QByteArray _bytes;
  QString _fileName;
  bool _removeBackground = true;
  bool _busy = false;
  bool _dragHover = false;
  std::optional<PickedImage> _picture;
  QString _error;
  bool _closed = false;
  quint64 _generation = 0;
  SharedPromise<std::optional<Signature>> _result;
};

}  // namespace folvane::app
