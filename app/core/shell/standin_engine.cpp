// Stand-ins for the document session until it is part of the program: the
// core "loads", the engine does not start, and opening fails as it does
// without a started engine.
#include <QPromise>

#include "core/async/user_error.h"
#include "core/shell/document_opener.h"

namespace folvane::app {
namespace {

template <typename T>
QFuture<T> failing(const QString& text) {
  QPromise<T> promise;
  promise.start();
  promise.setException(std::make_exception_ptr(UserError(text)));
  promise.finish();
  return promise.future();
}

const QString kNotStarted = QStringLiteral("de PDF-engine is nog niet gestart");

}  // namespace

DocumentOpener engineDocumentOpener() {
  return [](const QString&, const std::optional<QString>&) { return failing<std::shared_ptr<OpenedDocument>>(kNotStarted); };
}

QFuture<void> initCoreLibrary() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

QFuture<void> startPdfEngine() { return failing<void>(QStringLiteral("PDF-engine: de documentsessie is nog niet ingebouwd")); }

}  // namespace folvane::app
