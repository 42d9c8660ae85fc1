/*
 * Hands the document's bytes and the level to the core through callCore, with no document number
 * involved.
 */
#include "bridge/api/compress.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<PdfCompressed> pdfCompressBytes(const QByteArray& bytes, PdfCompressLevel level) {
  return callCore([&](CoreLibApi& core) { return core.coreApiCompressPdfCompressBytes(bytes, level); });
}

}  // namespace folvane::app::api
