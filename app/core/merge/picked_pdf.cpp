/*
 * Opens a picked file from its local handle when there is one, otherwise from its bytes and name.
 */
#include "core/merge/picked_pdf.h"

namespace folvane::app {

QFuture<std::shared_ptr<PdfDocument>> openPickedPdf(const PickedFile& file, const std::optional<QString>& password) {
  return file.file ? PdfDocument::openLocal(*file.file, password) : PdfDocument::openBytes(file.bytes, file.name, password);
}

}  // namespace folvane::app
