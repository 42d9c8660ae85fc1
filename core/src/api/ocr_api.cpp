// Bridge bodies of text recognition and the invisible text layer.
#include "bridge/bodies.h"
#include "lock/lock_registry.h"
#include "ocr/needs_recognition.h"
#include "ocr/page_recognition.h"
#include "ocr/text_layer.h"

namespace folvane::api {

Outcome<bool> pdf_page_needs_ocr(u32 doc, u32 page) { return engine::to_outcome(ocr::needs_ocr_job(doc, page)); }

Outcome<u32> pdf_ocr_page(u32 doc, u32 page, Opt<Str> language) {
  return engine::to_outcome(ocr::ocr_page(doc, page, language));
}

// This one writes into the document, so the guard comes first and a refusal returns before the
// words are handed on. It passes true, as the text edits do; ink and images pass false.
Outcome<u32> pdf_add_recognized_text(u32 doc, u32 page, List<PdfRecognizedText> words) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  return engine::to_outcome(ocr::write_text_layer_job(doc, page, std::move(words)));
}

}  // namespace folvane::api
