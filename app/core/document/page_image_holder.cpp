/*
 * Replaces a page's picture and signals only when it differs, judged by cache key.
 */
#include "core/document/page_image_holder.h"

namespace folvane::app {

void PageImageHolder::setImage(const QImage& image) {
  if (image.isNull() && image_.isNull()) return;
  if (!image.isNull() && image.cacheKey() == image_.cacheKey()) return;
  image_ = image;
  emit imageChanged();
}

}  // namespace folvane::app
