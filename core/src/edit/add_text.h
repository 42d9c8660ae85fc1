// Writing a block of new text onto a page: one text object per non-blank
// line in the preferred font, filled in the given colour, with an optional
// underline bar under each line. Runs on the engine thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "edit/colour.h"
#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::edit {

struct TextRequest {
  bridge::u32 page = 0;
  float x = 0, y = 0;  // the box's top-left corner, fractions of the page as shown
  std::vector<std::string> lines;
  float size = 0;         // points
  float baseline = 0;     // from the box's top down to the first baseline
  float line_height = 0;  // between baselines
  Rgba8 colour;
  bool bold = false, italic = false, underline = false;
  std::optional<std::string> font_file;
  std::optional<std::string> doc_font;
  std::optional<std::string> builtin;
};

// The refusal of a document whose structures pass their bounds, before any
// work: "<this>: <the bound passed>".
inline constexpr const char* kAddTextRefused = "de tekst kan niet worden toegevoegd";

engine::Result<bridge::Unit> add_text(const pdfium::Pdfium& api, engine::EngineDoc& doc, const TextRequest& request);

}  // namespace folvane::edit
