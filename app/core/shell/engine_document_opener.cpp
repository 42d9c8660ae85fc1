// The shell's seams wired to the document session: the core library, the
// engine start and the open document.
#include "bridge/api/pdf.h"
#include "bridge/core_lib.h"
#include "core/document/pdf_document.h"
#include "core/shell/document_opener.h"

namespace folvane::app {

DocumentOpener engineDocumentOpener() {
  return [](const QString& path, const std::optional<QString>& password) {
    return PdfDocument::openFile(path, password).then([](std::shared_ptr<PdfDocument> document) {
      std::optional<QString> location;
      if (!document->path().isEmpty()) location = document->path();
      OpenedDocument::Parts parts{document, location, document->name(), document->pageCount(),
                                  [document] { document->close(); }};
      return std::make_shared<OpenedDocument>(std::move(parts));
    });
  };
}

QFuture<void> initCoreLibrary() { return CoreLib::instance().init(); }

QFuture<void> startPdfEngine() { return api::pdfInit(); }

}  // namespace folvane::app
