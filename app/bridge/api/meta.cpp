/*
 * Reads and edits document properties through callCore; an edit also resolves to a PdfMetadata, so
 * its result can be handled like that of a read.
 */
#include "bridge/api/meta.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<PdfMetadata> pdfGetMetadata(quint32 doc) {
  return callCore([&](CoreLibApi& core) { return core.coreApiMetaPdfGetMetadata(doc); });
}

QFuture<PdfMetadata> pdfSetMetadata(quint32 doc, const PdfMetadataEdit& edit) {
  return callCore([&](CoreLibApi& core) { return core.coreApiMetaPdfSetMetadata(doc, edit); });
}

}  // namespace folvane::app::api
