// Bridge body of the compression (id 16). It runs on a pool worker and
// needs neither the engine thread nor PDFium.
#include <variant>

#include "bridge/bodies.h"
#include "compress/compress_document.h"

namespace folvane::api {

Outcome<PdfCompressed> pdf_compress_bytes(Bytes bytes, PdfCompressLevel level) {
  compress::CompressOutcome outcome = compress::compress_document(std::move(bytes), level);
  if (auto* error = std::get_if<engine::EngineError>(&outcome)) return fail(error->message());
  return std::move(std::get<PdfCompressed>(outcome));
}

}  // namespace folvane::api
