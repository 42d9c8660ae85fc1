#include "bridge/api/search.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<QList<PdfSearchHit>> pdfSearchPage(quint32 doc, quint32 page, const QString& query, bool wholeWords) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSearchPdfSearchPage(doc, page, query, wholeWords); });
}

QFuture<QList<PdfSearchHit>> pdfPageWords(quint32 doc, quint32 page) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSearchPdfPageWords(doc, page); });
}

QFuture<PdfTextSelection> pdfSelectText(quint32 doc, quint32 page, double fromX, double fromY, double toX, double toY) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSearchPdfSelectText(doc, page, fromX, fromY, toX, toY); });
}

QFuture<PdfTextSelection> pdfSelectAllText(quint32 doc, quint32 page) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSearchPdfSelectAllText(doc, page); });
}

}  // namespace folvane::app::api
