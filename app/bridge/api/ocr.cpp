/*
 * Forwards text recognition requests to the core, one page per call.
 */
#include "bridge/api/ocr.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<bool> pdfPageNeedsOcr(quint32 doc, quint32 page) {
  return callCore([&](CoreLibApi& core) { return core.coreApiOcrPdfPageNeedsOcr(doc, page); });
}

// Without a language only a false presence flag is sent, which leaves the choice to the core.
QFuture<quint32> pdfOcrPage(quint32 doc, quint32 page, const std::optional<QString>& language) {
  return callCore([&](CoreLibApi& core) { return core.coreApiOcrPdfOcrPage(doc, page, language); });
}

bool pdfOcrBuiltIn() {
  return callCore([&](CoreLibApi& core) { return core.coreApiOcrPdfOcrBuiltIn(); });
}

}  // namespace folvane::app::api
