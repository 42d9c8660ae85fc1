// Links a viewer to the document the open flow hands over, and reads the
// figures of its page cache.
#include <QPointer>

#include "core/document/pdf_document.h"
#include "core/shell/opened_document.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

// Takes an OpenedDocument, whose inner document is used, or a bare PdfDocument; for anything else
// the viewer keeps what it shows.
void ViewerState::attach(QObject* document, bool unsaved) {
  QPointer<OpenedDocument> opened = qobject_cast<OpenedDocument*>(document);
  QPointer<PdfDocument> pdf = qobject_cast<PdfDocument*>(opened ? opened->document() : document);
  if (!pdf) return;
  ViewerDocumentLink link;
  link.pages = pageSizesFrom(pdf->pageSizes());
  link.name = pdf->name();
  link.title = pdf->title();
  QPointer<PageRenderer> pages = pdf->pages();
  QPointer<PageRenderer> thumbs = pdf->thumbs();
  link.pagesRenderer = pages.data();
  link.thumbsRenderer = thumbs.data();
  // The callbacks hold QPointers, not raw pointers, because link_ may outlive the renderers; a
  // report for a renderer that is gone is dropped.
  link.showPages = [pages](const QList<int>& visible) {
    if (pages) pages->setVisiblePages(visible);
  };
  link.showThumbs = [thumbs](const QList<int>& visible) {
    if (thumbs) thumbs->setVisiblePages(visible);
  };
  link.close = [opened, pdf] {
    // The wrapper is closed in preference to its document, never both here. If the wrapper was
    // deleted meanwhile, a document that still lives is closed directly.
    if (opened) {
      opened->close();
    } else if (pdf) {
      pdf->close();
    }
  };
  setDocument(std::move(link), unsaved, pdf);
}

QVariantMap ViewerState::pageCacheFigures() const {
  // The link holds a plain QObject, so a missing renderer or one of another type gives an empty
  // map.
  auto* renderer = qobject_cast<PageRenderer*>(link_.pagesRenderer.data());
  if (!renderer) return {};
  const auto& s = renderer->stats();
  return {{QStringLiteral("requests"), s.requests},
          {QStringLiteral("rendersStarted"), s.rendersStarted},
          {QStringLiteral("peakBytes"), s.peakBytes},
          {QStringLiteral("budgetBytes"), renderer->budgetBytes()}};
}

int ViewerState::pageImageWidth(int page) const {
  auto* renderer = qobject_cast<PageRenderer*>(link_.pagesRenderer.data());
  return renderer ? renderer->cachedWidth(page).value_or(0) : 0;
}

}  // namespace folvane::app
