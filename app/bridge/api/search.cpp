/*
 * Forwards page-level text queries to the core. The word list arrives in the same PdfSearchHit
 * records as search results, so a caller can treat both lists alike, and both selection calls
 * yield a PdfTextSelection.
 */
#include "bridge/api/search.h"

#include "bridge/core_lib.h"

#include <type_traits>

namespace folvane::app::api {

QFuture<QList<PdfSearchHit>> pdfSearchPage(quint32 doc, quint32 page, const QString& query, bool wholeWords) {
  return callCore([&](CoreLibApi& core) { return core.coreApiSearchPdfSearchPage(doc, page, query, wholeWords); });
}

// A continuation that runs directly on the completing thread is not on the GUI thread, so it must
// not touch widgets without switching back first.
QFuture<QList<PdfSearchHit>> pdfSearchPageAnsweredOnCoreThread(quint32 doc, quint32 page, const QString& query,
                                                               bool wholeWords) {
  // The id of coreApiSearchPdfSearchPage.
  constexpr int kSearchPage = 50;
  // The table names results by wire type, hence bridge::List here although callers receive a
  // QList.
  static_assert(std::is_same_v<bridge::Fn<kSearchPage>::Result, bridge::List<bridge::PdfSearchHit>>);
  return callCore([&](CoreLibApi& core) {
    return core.callAnsweredOnCoreThread<kSearchPage>(doc, page, query, wholeWords);
  });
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
