// One hit of the document search: its page, its rectangles in page fractions
// (origin top-left; a hit over two lines has two) and its context.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace folvane::app {

struct SearchMatch {
  int page = 0;
  QList<QRectF> rects;  // never empty
  QString before;
  QString match;
  QString after;

  // The smallest rectangle that holds all rects.
  QRectF bounds() const;
};

}  // namespace folvane::app
