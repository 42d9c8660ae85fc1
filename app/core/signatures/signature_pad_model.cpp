#include "core/signatures/signature_pad_model.h"

#include <QLineF>
#include <algorithm>

#include "core/async/user_error.h"
#include "core/files/local_file.h"
#include "core/signatures/signature_forms.h"
#include "core/signatures/signature_image.h"

namespace folvane::app {

namespace {

struct Ink {
  const char* name;
  QRgb value;
};
constexpr Ink kInks[] = {{"Zwart", 0xFF111114}, {"Blauw", 0xFF1B3A9E}};
struct Pen {
  const char* name;
  double width;
};
constexpr Pen kPens[] = {{"Fijn", 2.0}, {"Normaal", 3.2}, {"Dik", 4.6}};

}  // namespace

SignaturePadModel::SignaturePadModel(QString suggestedName, QObject* parent)
    : QObject(parent), _suggested(std::move(suggestedName)), _name(_suggested) {}

SignaturePadModel::~SignaturePadModel() { _result.resolve(std::nullopt); }

QColor SignaturePadModel::colorAt(int index) { return QColor::fromRgba(kInks[std::clamp(index, 0, 1)].value); }
QString SignaturePadModel::colorName(int index) { return QString::fromUtf8(kInks[std::clamp(index, 0, 1)].name); }
double SignaturePadModel::penAt(int index) { return kPens[std::clamp(index, 0, 2)].width; }
QString SignaturePadModel::penName(int index) const { return QString::fromUtf8(kPens[std::clamp(index, 0, 2)].name); }

void SignaturePadModel::setMode(int mode) {
  mode = mode == image ? image : draw;
  if (mode == _mode) return;
  _mode = mode;
  emit changed();
}

void SignaturePadModel::setName(const QString& name) {
  if (name == _name) return;
  _name = name;
  emit changed();
}

void SignaturePadModel::setColorIndex(int index) {
  index = std::clamp(index, 0, 1);
  if (index == _color) return;
  _color = index;
  emit changed();
  emit inkChanged();
}

void SignaturePadModel::setPenIndex(int index) {
  index = std::clamp(index, 0, 2);
  if (index == _pen) return;
  _pen = index;
  emit changed();
  emit inkChanged();
}

bool SignaturePadModel::empty() const { return _mode == draw ? _strokes.isEmpty() : !_picture.has_value(); }

void SignaturePadModel::setDragHover(bool hover) {
  if (hover == _dragHover) return;
  _dragHover = hover;
  emit changed();
}

void SignaturePadModel::press(qreal x, qreal y, bool mouse, int buttons) {
  if (_closed || _mode != draw) return;
  if (mouse && buttons != int(Qt::LeftButton)) return;
  _strokes.append(QList<QPointF>{QPointF(x, y)});
  _drawing = true;
  emit changed();
  emit inkChanged();
}

void SignaturePadModel::move(qreal x, qreal y) {
  if (!_drawing || _strokes.isEmpty()) return;
  QList<QPointF>& stroke = _strokes.last();
  if (QLineF(stroke.last(), QPointF(x, y)).length() < kMinStep) return;
  stroke.append(QPointF(x, y));
  emit inkChanged();
}

void SignaturePadModel::release() { _drawing = false; }

void SignaturePadModel::undo() {
  if (_strokes.isEmpty()) return;
  _strokes.removeLast();
  _drawing = false;
  emit changed();
  emit inkChanged();
}

void SignaturePadModel::clear() {
  if (_strokes.isEmpty()) return;
  _strokes.clear();
  _drawing = false;
  emit changed();
  emit inkChanged();
}

void SignaturePadModel::loadFile(const QUrl& url) {
  const std::optional<LocalFile> file = LocalFile::fromUrl(url);
  if (_busy || !file) return;
  QByteArray bytes;
  try {
    bytes = file->read();
  } catch (...) {
    _error = QStringLiteral("Deze afbeelding kon niet worden gelezen.");
    emit changed();
    return;
  }
  loadBytes(bytes, file->name());
}

void SignaturePadModel::loadDropped(const QList<QUrl>& urls) {
  if (!urls.isEmpty()) loadFile(urls.first());
}

QFuture<void> SignaturePadModel::loadBytes(const QByteArray& bytes, const QString& fileName) {
  _bytes = bytes;
  _fileName = fileName;
  return process();
}

void SignaturePadModel::setRemoveBackground(bool remove) {
  if (remove == _removeBackground) return;
  _removeBackground = remove;
  emit changed();
  if (!_bytes.isEmpty()) process();
}

Async<void> SignaturePadModel::process() {
  if (_bytes.isEmpty()) co_return;
  const quint64 generation = ++_generation;
  _busy = true;
  _error.clear();
  emit changed();
  std::optional<PickedImage> picture;
  QString error;
  try {
    picture = co_await SignatureImage::process(_bytes, _removeBackground);
  } catch (const UserError& e) {
    error = e.text() == SignatureImage::noInkText() ? e.text() : QStringLiteral("Deze afbeelding kon niet worden gelezen.");
  } catch (...) {
    error = QStringLiteral("Deze afbeelding kon niet worden gelezen.");
  }
  // A later file or switch, or a closed pad, drops this result.
  if (_closed || generation != _generation) co_return;
  _picture = std::move(picture);
  _error = error;
  _busy = false;
  emit changed();
  emit pictureChanged();
}

bool SignaturePadModel::save() {
  if (_closed) return false;
  QString name = _name.trimmed();
  if (name.isEmpty()) name = _suggested;
  std::optional<Signature> signature;
  if (_mode == image) {
    if (!_picture) return false;
    signature = SignatureForms::fromImage(*_picture, name);
  } else {
    signature = SignatureForms::fromRaw(inkColor(), name, _strokes, penWidth());
    if (!signature) return false;
  }
  finish(std::move(signature));
  return true;
}

void SignaturePadModel::close() { finish(std::nullopt); }

void SignaturePadModel::finish(std::optional<Signature> signature) {
  if (_closed) return;
  _closed = true;
  _result.resolve(std::move(signature));
  emit changed();
}

}  // namespace folvane::app
