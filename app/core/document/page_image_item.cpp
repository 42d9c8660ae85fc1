/*
 * Draws one page's picture through the Qt Quick scene graph. A new renderer or page makes attach()
 * switch to another holder; takeImage() then takes over the holder's picture and marks the texture
 * stale, and updatePaintNode() rebuilds the node from it. Changes of width, screen or autoRequest
 * lead to requestPicture(), whose result comes back through the holder's signal.
 */
#include "core/document/page_image_item.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace folvane::app {

PageImageItem::PageImageItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void PageImageItem::setRenderer(PageRenderer* renderer) {
  if (renderer == renderer_) return;
  renderer_ = renderer;
  attach();
  emit rendererChanged();
}

void PageImageItem::setPage(int page) {
  if (page == page_) return;
  page_ = page;
  attach();
  emit pageChanged();
}

void PageImageItem::setAutoRequest(bool on) {
  if (on == autoRequest_) return;
  autoRequest_ = on;
  requestPicture();
  emit autoRequestChanged();
}

void PageImageItem::attach() {
  // Only the image connection is dropped. An earlier holder's destroyed signal stays connected,
  // and takeImage() then merely reads the current holder again.
  disconnect(holderConnection_);
  holder_ = (renderer_ && page_ >= 0) ? renderer_->listen(page_) : nullptr;
  if (holder_) {
    holderConnection_ = connect(holder_, &PageImageHolder::imageChanged, this, &PageImageItem::takeImage);
    // A disposed renderer deletes its holders.
    connect(holder_, &QObject::destroyed, this, &PageImageItem::takeImage, Qt::UniqueConnection);
  }
  takeImage();
  requestPicture();
}

void PageImageItem::takeImage() {
  // QPointers are cleared before destroyed() is emitted, so a deleted holder reads as null here
  // and the picture is dropped.
  const QImage next = holder_ ? holder_->image() : QImage();
  if (next.cacheKey() == image_.cacheKey() && next.isNull() == image_.isNull()) return;
  const bool had = hasImage();
  image_ = next;
  textureStale_ = true;
  update();
  if (had != hasImage()) emit hasImageChanged();
}

void PageImageItem::requestPicture() {
  if (!autoRequest_ || !renderer_ || page_ < 0 || width() <= 0) return;
  // A width of 400 at a ratio of 1.5 asks for 600 pixels. Without a window the ratio is 1, and
  // itemChange() asks again once the item enters a scene.
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  renderer_->request(page_, width() * ratio);
}

void PageImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.width() != oldGeometry.width()) requestPicture();
  update();
}

void PageImageItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) requestPicture();
}

QSGNode* PageImageItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGImageNode*>(oldNode);
  if (image_.isNull() || width() <= 0 || height() <= 0 || !window()) {
    delete node;
    return nullptr;
  }
  if (!node || textureStale_) {
    // A new picture gets a new node; the old node takes its texture along.
    delete node;
    node = window()->createImageNode();
    node->setTexture(window()->createTextureFromImage(image_));
    node->setOwnsTexture(true);
    textureStale_ = false;
  }
  node->setRect(boundingRect());
  node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
  node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
  return node;
}

}  // namespace folvane::app
