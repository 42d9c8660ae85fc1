// What a viewer needs of its open document, as plain values and calls: the
// page sizes, the name its texts show, the pages on screen for each of the
// two page caches, and the one close. Tests give a viewer their own link.
#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include "core/viewer/page_layout.h"

namespace folvane::app {

struct ViewerDocumentLink {
  PageSizes pages;
  QString name;   // the file name the viewer's texts show
  QString title;  // the metadata title when it has one, else the name
  // The two page caches, for the page images of the canvas and the column.
  QPointer<QObject> pagesRenderer;
  QPointer<QObject> thumbsRenderer;
  std::function<void(const QList<int>&)> showPages;   // the viewer's page cache
  std::function<void(const QList<int>&)> showThumbs;  // the thumbnail cache
  std::function<void()> close;                        // runs at most once
};

// Page sizes in points as the document keeps them.
PageSizes pageSizesFrom(const QList<QSizeF>& sizes);

// Every page from first to last, both included.
QList<int> pageSpan(int first, int last);

}  // namespace folvane::app
