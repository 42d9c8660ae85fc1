// What the in-place text edits share: the style read from an existing text
// object, new one-line text objects in it, and where their font comes from.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "text/display_frame.h"
#include "textedit/fallback_font.h"

namespace folvane::textedit {

// The style of an existing text object that new lines copy.
struct ObjectStyle {
  pdfium::FPDF_FONT font = nullptr;
  std::string base_name;
  text::Matrix matrix;  // user space
  float size = 0;       // the font size, without the matrix's scale
  std::array<unsigned, 4> fill{0, 0, 0, 255};
};

// The object's font, base name, matrix (a failure is a PDF error), font
// size (0 when unreadable) and fill colour (opaque black when unreadable).
engine::Result<ObjectStyle> object_style(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object);

// An unattached text object showing `text` in `font` at `size`.
engine::Result<pdfium::ScopedPageObject> new_line_object(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                         pdfium::FPDF_FONT font, float size, const std::string& text);

// Where new lines take their font from: the font of the text object at
// `object` on the page, or the replacement (a font file with only the
// glyphs of `text`).
struct LineFont {
  std::uint32_t object = 0;
  const FontChoice* replacement = nullptr;
  std::string_view text;
};

// The refusal of a text edit on a document whose structures pass their
// bounds, before any work: "<this>: <the bound passed>".
inline constexpr const char* kTextEditRefused = "de tekst kan niet worden gewijzigd";
inline constexpr const char* kReplacementCannotShow = "het vervangende lettertype kan deze tekens niet tonen";

}  // namespace folvane::textedit
