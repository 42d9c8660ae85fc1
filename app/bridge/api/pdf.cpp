/*
 * Opens, merges, renders and closes documents by forwarding to the core. Opening and merging
 * resolve to a PdfDocumentInfo, while rendering and closing name their document by number.
 * Rendering comes in two forms that ask for the same core function and differ in the thread that
 * completes the future.
 */
#include "bridge/api/pdf.h"

#include "bridge/core_lib.h"

#include <type_traits>

namespace folvane::app::api {

QFuture<void> pdfInit(std::optional<QString> pdfiumDir) {
  return callCore([&](CoreLibApi& core) { return core.coreApiPdfPdfInit(pdfiumDir); });
}

QFuture<PdfDocumentInfo> pdfOpenFile(const QString& path, const std::optional<QString>& password) {
  return callCore([&](CoreLibApi& core) { return core.coreApiPdfPdfOpenFile(path, password); });
}

QFuture<PdfDocumentInfo> pdfOpenBytes(const QByteArray& bytes, const std::optional<QString>& password) {
  return callCore([&](CoreLibApi& core) { return core.coreApiPdfPdfOpenBytes(bytes, password); });
}

QFuture<PdfDocumentInfo> pdfMerge(const QList<quint32>& docs) {
  return callCore([&](CoreLibApi& core) { return core.coreApiPdfPdfMerge(docs); });
}

// A 200 x 100 request gives rows of 800 bytes, 80,000 bytes in all.
QFuture<PdfRendered> pdfRenderPage(quint32 doc, quint32 page, quint32 width, quint32 height) {
  return callCore([&](CoreLibApi& core) { return core.coreApiPdfPdfRenderPage(doc, page, width, height); });
}

QFuture<PdfRendered> pdfRenderPageAnsweredOnCoreThread(quint32 doc, quint32 page, quint32 width, quint32 height) {
  // The id of coreApiPdfPdfRenderPage.
  constexpr int kRenderPage = 42;
  // Stops the build if the table is renumbered so that this id yields another result type. Only
  // the type is compared, so the id must still be kept in step by hand.
  static_assert(std::is_same_v<bridge::Fn<kRenderPage>::Result, bridge::PdfRendered>);
  return callCore(
      [&](CoreLibApi& core) { return core.callAnsweredOnCoreThread<kRenderPage>(doc, page, width, height); });
}

void pdfClose(quint32 doc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiPdfPdfClose(doc); });
}

}  // namespace folvane::app::api
