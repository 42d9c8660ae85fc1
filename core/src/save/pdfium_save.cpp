#include "save/pdfium_save.h"

#include <new>

#include "save/page_reading.h"

namespace folvane::save {
namespace {

// PDFium's writer callback, appending to a byte vector.
struct ByteWriter : pdfium::FPDF_FILEWRITE {
  bridge::Bytes* out = nullptr;
  bool failed = false;
  static int write_block(pdfium::FPDF_FILEWRITE* self, const void* data, unsigned long size) {
    auto* w = static_cast<ByteWriter*>(self);
    try {
      const auto* p = static_cast<const std::uint8_t*>(data);
      w->out->insert(w->out->end(), p, p + size);
      return 1;
    } catch (const std::bad_alloc&) {
      w->failed = true;
      return 0;
    }
  }
};

}  // namespace

engine::Result<bridge::Bytes> pdfium_save(const pdfium::Pdfium& api, const engine::EngineDoc& doc) {
  // PDFium's rewrite is about as long as the loaded file; room for a little
  // more saves a copy of the whole buffer on the way.
  const std::size_t loaded = doc.source_bytes().size();
  return pdfium_save(api, doc, loaded + loaded / 8 + 65536);
}

engine::Result<bridge::Bytes> pdfium_save(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                          std::size_t expected) {
  // A refusal once met stands: PDFium reads the pages as it did.
  if (doc.page_reading() && *doc.page_reading()) return **doc.page_reading();
  auto out = pdfium_save(api, doc.document(), expected);
  // A document built in memory (a merge) has no file to hold it against:
  // it was made of documents whose own rewrites were checked so.
  if (!out || doc.page_reading() || doc.read_from_bytes().empty()) return out;
  std::optional<engine::EngineError> refusal =
      pages_lost_in_rewrite(doc.read_from_bytes(), out.value(), doc.password());
  doc.keep_page_reading(refusal);
  if (refusal) return *refusal;
  return out;
}

engine::Result<bridge::Bytes> pdfium_save(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                          std::size_t expected) {
  bridge::Bytes out;
  out.reserve(expected);
  ByteWriter writer;
  writer.version = 1;
  writer.WriteBlock = &ByteWriter::write_block;
  writer.out = &out;
  if (!api.FPDF_SaveAsCopy(document, &writer, 0) || writer.failed) {
    return engine::EngineError::pdf(writer.failed ? "onvoldoende geheugen om op te slaan"
                                                  : "PDFium kon het document niet opslaan");
  }
  return out;
}

}  // namespace folvane::save
