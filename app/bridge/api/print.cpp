/*
 * Forwards printing to the core.
 */
#include "bridge/api/print.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

bool pdfCanPrint() {
  return callCore([&](CoreLibApi& core) { return core.coreApiPrintPdfCanPrint(); });
}

// Cancelling is not a count of 0: check has_value() before reading the number.
QFuture<std::optional<quint32>> pdfPrint(quint32 doc, const QString& title) {
  return callCore([&](CoreLibApi& core) { return core.coreApiPrintPdfPrint(doc, title); });
}

}  // namespace folvane::app::api
