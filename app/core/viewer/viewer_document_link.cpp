/*
 * Converts the document's page sizes to the layout's floats and expands page ranges to lists.
 */
#include "core/viewer/viewer_document_link.h"

namespace folvane::app {

PageSizes pageSizesFrom(const QList<QSizeF>& sizes) {
  PageSizes pages;
  pages.reserve(sizes.size());
  for (const QSizeF& s : sizes) pages.push_back({static_cast<float>(s.width()), static_cast<float>(s.height())});
  return pages;
}

// A last below first gives an empty list.
QList<int> pageSpan(int first, int last) {
  QList<int> pages;
  for (int page = first; page <= last; ++page) pages.append(page);
  return pages;
}

}  // namespace folvane::app
