// Whether a font of the document can show a text, without looking into the
// font program: an embedded subset font is trusted only with characters the
// document already shows in a font of that name; any other font with every
// character below U+0250 and ten typographic punctuation marks.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine_doc.h"

namespace folvane::textedit {

// The name after a subset tag (six capitals A-Z and "+", the whole name at
// least 8 bytes) and true; the name itself and false otherwise.
std::pair<std::string, bool> strip_subset_prefix(std::string_view name);

// The rule for a font that is not an embedded subset font: every
// non-white-space character below U+0250 or one of "€‘’“”–—•…™".
bool simple_rule_covers(std::string_view utf8);

// On the engine thread; never fails. White space never needs a glyph. A
// font is a subset when its name carries a tag, or when the file holds a
// font of that name with a tag (PDFium reports names without it).
bool font_covers_text(const pdfium::Pdfium& api, const engine::EngineDoc& doc, pdfium::FPDF_FONT font,
                      std::string_view utf8);

// The characters of the text the font does not cover by that rule.
std::set<char32_t> uncovered_chars(const pdfium::Pdfium& api, const engine::EngineDoc& doc, pdfium::FPDF_FONT font,
                                   std::string_view utf8);

// Whether the text holds none of `uncovered`.
bool avoids(std::string_view utf8, const std::set<char32_t>& uncovered);

}  // namespace folvane::textedit
