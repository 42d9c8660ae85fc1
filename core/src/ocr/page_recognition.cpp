/*
 * Takes a page from its size to a render, to recognised words, to a written text layer, and
 * returns at the first step that fails. The page size fixes both the pixels asked of the render
 * and the resolution told to the recogniser, so the two must come from the same RecognitionSize.
 * Word boxes arrive in pixels and leave as fractions of the image.
 */
#include "ocr/page_recognition.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/engine_requests.h"
#include "lock/lock_registry.h"
#include "ocr/recognition_languages.h"
#include "ocr/recognition_size.h"
#include "ocr/tesseract_library.h"
#include "ocr/tesseract_recognizer.h"
#include "ocr/text_layer.h"

namespace folvane::ocr {
namespace {

using bridge::u32;
using engine::EngineError;
using engine::Result;

struct PageSize {
  float width = 0, height = 0;
};

// The page's displayed size in points (rotation applied).
Result<PageSize> ocr_page_size_job(u32 doc, u32 page) {
  return engine::with_document(doc, [page](engine::EngineDoc& d, const pdfium::Pdfium& api) -> Result<PageSize> {
    auto loaded = engine::doc_page(api, static_cast<const engine::EngineDoc&>(d), page);
    if (!loaded) return loaded.error();
    return PageSize{api.FPDF_GetPageWidthF(loaded.value().get()), api.FPDF_GetPageHeightF(loaded.value().get())};
  });
}

EngineError ocr_error(const std::string& description) { return EngineError::pdf("tekstherkenning: " + description); }

}  // namespace

Result<u32> ocr_page(u32 doc, u32 page, const std::optional<std::string>& language) {
  return ocr_page(doc, page, language, [] { return kTesseractMaxSide; });
}

Result<u32> ocr_page(u32 doc, u32 page, const std::optional<std::string>& language,
                     const std::function<u32()>& max_dimension) {
  if (auto refused = lock::lock_guard(doc, true)) return *refused;

  auto size = ocr_page_size_job(doc, page);
  if (!size) return size.error();
  // With a limit of 5000 or more, a page of 595 × 842 points is held to 300 dots per inch and
  // gives 2479 × 3508 pixels; a longer page is scaled down to fit the limit.
  const RecognitionSize pixels = recognition_size(size->width, size->height, max_dimension());

  auto rendered = engine::request_render(doc, page, pixels.width, pixels.height);
  if (!rendered) return rendered.error();
  const engine::RenderedFrame& image = rendered.value();
  const u32 width = image.width(), height = image.height();
  // The product is taken in 64 bits: 32768 × 32768 × 4 would wrap to 0 in 32 bits and let a short
  // buffer through.
  if (width == 0 || height == 0 || image.pixels().size() < std::uint64_t{width} * height * 4) {
    return EngineError::pdf("ongeldig beeld voor tekstherkenning");
  }
  // Held against the sides of the image as rendered, since this second reading may be lower than
  // the one the size was computed from.
  const u32 limit = max_dimension();
  if (width > limit || height > limit) {
    return EngineError::pdf("beeld te groot voor tekstherkenning (max. " + std::to_string(limit) + " pixels)");
  }

  // Tested before the recogniser is made, so that a missing library and missing language data give
  // different messages.
  if (tesseract_library() == nullptr) return EngineError::pdf(kRecognitionUnavailable);
  const std::string folder = data_folder();
  auto recognizer = Recognizer::create(folder, language_candidates(folder, language));
  if (!recognizer) return EngineError::pdf(kNoLanguageInstalled);

  auto found = recognizer->recognize(image.pixels(), width, height, pixels.dots_per_inch());
  if (!found) return ocr_error(found.error());

  std::vector<bridge::PdfRecognizedText> words;
  std::vector<bool> spaced;
  words.reserve(found->size());
  spaced.reserve(found->size());
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Each box is divided by the image's sides: a left edge at 620 in a width of 2480 becomes 0.25.
  // Width and height are fractions too, not right and bottom edges.
  for (PixelWord& word : found.value()) {
    const float left = static_cast<float>(word.left), top = static_cast<float>(word.top);
    words.push_back(bridge::PdfRecognizedText{std::move(word.text), left / w, top / h,
                                              static_cast<float>(word.right - word.left) / w,
                                              static_cast<float>(word.bottom - word.top) / h});
    // Entry i belongs to words[i] and is false for the last word of a line, so both lists must
    // grow together.
    spaced.push_back(!word.line_end);
  }
  // Finding no words is a success with count 0, and no write is requested.
  if (words.empty()) return u32{0};
  return write_text_layer_job(doc, page, std::move(words), std::move(spaced));
}

}  // namespace folvane::ocr
