// The QML page item draws the cache's picture through the scene graph.
#include <gtest/gtest.h>

#include <QQuickWindow>

#include "core/document/page_image_item.h"
#include "document/fake_renderer.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using app::PageImageItem;
using app::PageRenderer;

TEST(PageImageItem, RequestsItsWidthAndDrawsTheCachedPicture) {
  // Qt wants the graphics API chosen before the first window is made. The software renderer draws
  // without a GPU.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  FakeRenderer fake;
  PageRenderer renderer(fake.source(), PageRenderer::kPagesBudget, 1);
  QQuickWindow window;
  window.setColor(Qt::white);
  window.resize(200, 200);
  auto* item = new PageImageItem(window.contentItem());
  item->setSize(QSizeF(120, 160));
  item->setRenderer(&renderer);
  item->setPage(2);
  window.show();

  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].page, 2u);
  // At one device pixel per unit, the item's 120 rounds up to the next multiple of 128.
  EXPECT_EQ(fake.calls[0].width, 128u) << "its own width in device pixels, rounded";
  EXPECT_FALSE(item->hasImage());

  fake.complete(0, QColor(200, 30, 40));
  // The picture reaches the item through the event loop, so hasImage() would still be false
  // without this.
  settle();
  ASSERT_TRUE(item->hasImage());
  const QImage shot = window.grabWindow();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.pixelColor(60, 80), QColor(200, 30, 40)) << "inside the item";
  EXPECT_EQ(shot.pixelColor(180, 180), QColor(Qt::white)) << "outside the item";

  // The renderer goes while the item still points to it, and the item must then draw nothing.
  renderer.dispose();
  settle();
  EXPECT_FALSE(item->hasImage()) << "a disposed renderer leaves the item empty";
  EXPECT_EQ(window.grabWindow().pixelColor(60, 80), QColor(Qt::white));
  delete item;
}

}  // namespace
}  // namespace folvane::test
