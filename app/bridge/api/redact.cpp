/*
 * Forwards redaction and the text search that goes with it to the core.
 */
#include "bridge/api/redact.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<quint32> pdfRedact(quint32 doc, const QList<PdfRedaction>& areas) {
  return callCore([&](CoreLibApi& core) { return core.coreApiRedactPdfRedact(doc, areas); });
}

// Takes no page, so the request concerns the document as a whole, unlike pdfSearchPage.
QFuture<QList<PdfTextHit>> pdfFindText(quint32 doc, const QString& query, bool wholeWords) {
  return callCore([&](CoreLibApi& core) { return core.coreApiRedactPdfFindText(doc, query, wholeWords); });
}

}  // namespace folvane::app::api
