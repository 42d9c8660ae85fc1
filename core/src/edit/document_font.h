// Finding again a font the document already uses, by its base font name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_doc.h"

namespace folvane::edit {

// A font taken from a text object, with the page that holds the object
// (loaded, so the font stays alive until new objects have taken it up).
struct FoundFont {
  engine::LoadedPage page;
  pdfium::FPDF_FONT font = nullptr;
  int page_index = 0;
};

// The base font name PDFium reports (UTF-8, trailing zero bytes removed);
// empty when it cannot be read or is not valid UTF-8.
std::string base_font_name(const pdfium::Pdfium& api, pdfium::FPDF_FONT font);

// Walks the pages from the first until one fails to load, and on each its
// top-level objects in order: the font of the first text object whose base
// font name equals `name` byte for byte.
std::optional<FoundFont> find_document_font(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                            std::string_view name);

}  // namespace folvane::edit
