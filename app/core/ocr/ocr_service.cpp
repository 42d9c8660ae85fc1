/*
 * Passes page tests and recognition on to the bridge, converting page numbers and word counts
 * between int and quint32.
 */
#include "core/ocr/ocr_service.h"

#include <QPromise>

#include "bridge/api/ocr.h"
#include "core/async/user_error.h"
#include "core/document/pdf_document.h"

namespace folvane::app {

// Created on first use and never deleted, so it has no destruction order at exit to worry about.
OcrService& OcrService::instance() {
  static OcrService* service = new OcrService();
  return *service;
}

QFuture<bool> OcrService::needsOcr(const PdfDocument& document, int page) {
  return api::pdfPageNeedsOcr(document.handle(), static_cast<quint32>(page));
}

QFuture<int> OcrService::recognizePage(const PdfDocument& document, int page) {
  // Reports the missing recogniser through the future, so callers handle it like any failed page.
  if (!builtIn()) {
    QPromise<int> promise;
    QFuture<int> future = promise.future();
    promise.start();
    promise.setException(UserError(QStringLiteral("Tekstherkenning is op dit apparaat niet beschikbaar.")));
    promise.finish();
    return future;
  }
  return api::pdfOcrPage(document.handle(), static_cast<quint32>(page), QStringLiteral("nl")).then([](quint32 n) {
    return static_cast<int>(n);
  });
}

bool OcrService::builtIn() {
  try {
    return api::pdfOcrBuiltIn();
  } catch (...) {
    return false;
  }
}

}  // namespace folvane::app
