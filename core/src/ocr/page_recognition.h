// Recognising the text of one page and writing it into the page as an
// invisible text layer. Runs on a bridge worker: the page size, the render
// and the writing are three separate engine requests, the recognition itself
// runs on the worker.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/result.h"
#include "folvane/bridge/types.h"

namespace folvane::ocr {

inline constexpr const char* kRecognitionUnavailable =
    "tekstherkenning is niet beschikbaar: de Tesseract-bibliotheek (pakket libtesseract5) kon niet worden geladen";

inline constexpr const char* kNoLanguageInstalled =
    "op deze computer is geen OCR-taal geïnstalleerd. Installeer de Nederlandse taalgegevens voor "
    "tekstherkenning (pakket tesseract-ocr-nld)";

// Recognises page `page` in the language of the tag (else the user's, else
// any installed one), writes the words and answers how many it wrote.
// Sealed and sign-only documents are refused before anything is rendered.
engine::Result<bridge::u32> ocr_page(bridge::u32 doc, bridge::u32 page, const std::optional<std::string>& language);

// ocr_page with the engine's largest image side read through
// `max_dimension` (read once for the render size, once to check the image).
engine::Result<bridge::u32> ocr_page(bridge::u32 doc, bridge::u32 page, const std::optional<std::string>& language,
                                     const std::function<bridge::u32()>& max_dimension);

}  // namespace folvane::ocr
