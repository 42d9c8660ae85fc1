// The current picture of one page of a PageRenderer, with a change signal.
// A renderer keeps one holder per page that someone listens to and sets it
// whenever the page's picture is stored, evicted or moved by a reorder.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

namespace folvane::app {

class PageImageHolder : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
  Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)

 public:
  explicit PageImageHolder(QImage image, QObject* parent = nullptr) : QObject(parent), image_(std::move(image)) {}

  const QImage& image() const { return image_; }
  bool hasImage() const { return !image_.isNull(); }
  QSize imageSize() const { return image_.size(); }

  // Shares the picture (no pixel copy); a null image means none.
  void setImage(const QImage& image);

 signals:
  void imageChanged();

 private:
  QImage image_;
};

}  // namespace folvane::app
