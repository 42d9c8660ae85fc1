// The small picture of a document's first page in the merge dialog: rendered
// once, 120 pixels wide, straight through the core (no page cache), when the
// item is first shown. A failure leaves it empty; a picture that arrives
// after the item went is dropped at once.
#pragma once

#include <QImage>
#include <QQuickPaintedItem>

namespace folvane::app {

class FirstPageThumbItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(quint32 handle READ handle WRITE setHandle NOTIFY sourceChanged)
  Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth NOTIFY sourceChanged)
  Q_PROPERTY(double pageHeight READ pageHeight WRITE setPageHeight NOTIFY sourceChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

 public:
  static constexpr int kRenderWidth = 120;

  explicit FirstPageThumbItem(QQuickItem* parent = nullptr);

  quint32 handle() const { return handle_; }
  void setHandle(quint32 handle);
  double pageWidth() const { return pageWidth_; }
  void setPageWidth(double width);
  double pageHeight() const { return pageHeight_; }
  void setPageHeight(double height);
  bool hasImage() const { return !image_.isNull(); }
  const QImage& image() const { return image_; }

  // The render's pixel height for a first page of the given size in points.
  static int renderHeight(double pageWidth, double pageHeight);

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void imageChanged();

 protected:
  void componentComplete() override;

 private:
  void start();

  quint32 handle_ = 0;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  bool started_ = false;
  QImage image_;
};

}  // namespace folvane::app
