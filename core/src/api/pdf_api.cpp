// Bridge bodies that start the engine and open, render, merge and close
// documents. Each passes its arguments to the engine unchanged.
#include "bridge/bodies.h"
#include "engine/engine_requests.h"

namespace folvane::api {

Outcome<Unit> pdf_init(Opt<Str> pdfium_dir) { return engine::to_outcome(engine::start_engine(pdfium_dir)); }

Outcome<PdfDocumentInfo> pdf_open_file(Str path, Opt<Str> password) {
  return engine::to_outcome(engine::request_open_file(std::move(path), std::move(password)));
}

Outcome<PdfDocumentInfo> pdf_open_bytes(Bytes bytes, Opt<Str> password) {
  return engine::to_outcome(engine::request_open_bytes(std::move(bytes), std::move(password)));
}

// The dispatcher answers id 42 with the frame below; this record form of the
// same answer copies the pixels out of it.
Outcome<PdfRendered> pdf_render_page(u32 doc, u32 page, u32 width, u32 height) {
  auto frame = engine::request_render(doc, page, width, height);
  if (!frame) return fail(frame.error().message());
  const auto pixels = frame.value().pixels();
  return PdfRendered{frame.value().width(), frame.value().height(), Bytes(pixels.begin(), pixels.end())};
}

Outcome<ReplyFrame> FrameBody<42>::run(u32 doc, u32 page, u32 width, u32 height) {
  auto frame = engine::request_render(doc, page, width, height);
  if (!frame) return fail(frame.error().message());
  return std::move(frame.value()).take_frame();
}

Outcome<PdfDocumentInfo> pdf_merge(List<u32> docs) { return engine::to_outcome(engine::request_merge(std::move(docs))); }

Unit pdf_close(u32 doc) {
  engine::close_document(doc);
  return {};
}

}  // namespace folvane::api
