// The QML item that shows one page picture of a PageRenderer. It draws the
// cache's QImage through a texture node of the scene graph: the pixels go
// from the core's reply into the cache and from there into the texture, with
// no encoding, no image provider and no URL on the way.
//
// The module registers it, e.g.
//   qmlRegisterType<folvane::app::PageImageItem>("Folvane.Document", 1, 0, "PageImage");
// and a view uses it as
//   PageImage { renderer: doc.pages; page: index; width: ...; height: ... }
// With autoRequest (the default) the item asks the renderer for its page at
// its own width in device pixels whenever renderer, page, width or screen
// change; the picture is stretched to the item's size. The owner still tells
// the renderer which pages are on screen.
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>

#include "core/document/page_image_holder.h"
#include "core/document/page_renderer.h"

namespace folvane::app {

class PageImageItem : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(folvane::app::PageRenderer* renderer READ renderer WRITE setRenderer NOTIFY rendererChanged)
  Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(bool autoRequest READ autoRequest WRITE setAutoRequest NOTIFY autoRequestChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)

 public:
  explicit PageImageItem(QQuickItem* parent = nullptr);

  PageRenderer* renderer() const { return renderer_; }
  void setRenderer(PageRenderer* renderer);
  int page() const { return page_; }
  void setPage(int page);
  bool autoRequest() const { return autoRequest_; }
  void setAutoRequest(bool on);
  bool hasImage() const { return !image_.isNull(); }

 signals:
  void rendererChanged();
  void pageChanged();
  void autoRequestChanged();
  void hasImageChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void attach();
  void takeImage();
  void requestPicture();

  QPointer<PageRenderer> renderer_;
  int page_ = -1;
  bool autoRequest_ = true;
  QPointer<PageImageHolder> holder_;
  QMetaObject::Connection holderConnection_;
  QImage image_;
  bool textureStale_ = false;
};

}  // namespace folvane::app
