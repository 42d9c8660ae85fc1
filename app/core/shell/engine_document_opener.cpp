// The shell's seams wired to the document session: the core library, the
// engine start and the open document.
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "bridge/api/pdf.h"
#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
#include "bridge/future_util.h"
#include "core/document/pdf_document.h"
#include "core/shell/document_opener.h"

namespace folvane::app {

DocumentOpener engineDocumentOpener() {
  return [](const FileToOpen& file, const std::optional<QString>& password) {
    return PdfDocument::openLocal(file, password).then([](std::shared_ptr<PdfDocument> document) {
      // What the recent list keeps: the path's bytes, as text that keeps them.
      std::optional<QString> location;
      if (document->file() && !document->path().isEmpty()) location = document->file()->stored();
      OpenedDocument::Parts parts{document, location, document->name(), document->pageCount(),
                                  [document] { document->close(); }};
      return std::make_shared<OpenedDocument>(std::move(parts));
    });
  };
}

QFuture<void> initCoreLibrary() {
  QString path;
  try {
    path = coreLibraryPath();
  } catch (const BridgeError& e) {
    return failedFuture(e);
  }
  // Opening the library (and qpdf, OpenSSL and the rest it links) takes a
  // worker thread, so that the GUI thread builds the first screen meanwhile;
  // it is bound to the bridge back on the GUI thread.
  return QtConcurrent::run([path] { return loadCoreLibrary(path); })
      .then(QCoreApplication::instance(), [](const LoadedCore& core) {
        CoreLib::instance().initWith(core.exports, core.description).waitForFinished();
      });
}

QFuture<void> startPdfEngine() { return api::pdfInit(); }

}  // namespace folvane::app
