/*
 * Joins a hit's rectangles one by one; an empty list gives a null rectangle.
 */
#include "core/document_search/search_match.h"

namespace folvane::app {

QRectF SearchMatch::bounds() const {
  QRectF all;
  for (const QRectF& r : rects) all = all.isNull() ? r : all.united(r);
  return all;
}

}  // namespace folvane::app
