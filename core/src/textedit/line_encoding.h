// New lines set in a font as PDFium encodes it: the character codes of each
// word, read from a scratch copy of the page on which PDFium wrote them,
// and whether the font draws a space. A font without a space glyph (TeX's
// fonts) gets its word gaps written as positioning instead.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "textedit/line_objects.h"

namespace folvane::textedit {

struct EncodedLines {
  std::vector<std::string> lines;               // as the line maker gave them
  std::vector<std::vector<std::string>> words;  // per line, each word's codes (an empty one per further space)
  std::optional<std::string> space;             // the code of a space the font draws with a width
  bridge::Bytes scratch;                        // the scratch document the codes were read from
  std::string font_resource;                    // the lines' font on its first page, "/FXF1"
};

// Makes the lines in the font (`make` is given the scratch document and the
// font loaded there, so that it can measure) and encodes them. None when a
// word does not read back as its text in the font.
using LineMaker = std::function<engine::Result<std::vector<std::string>>(pdfium::FPDF_DOCUMENT, pdfium::FPDF_FONT)>;
engine::Result<std::optional<EncodedLines>> encode_lines(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                         std::uint32_t page, const LineFont& font,
                                                         const LineMaker& make);

// The lines encoded in the text's own font (that of the text object at
// `font.object`) when `covered` and its words read back, else in
// `replacement`; `replaced` tells which. Without a usable font:
// "MISSING_GLYPHS:" + `stripped` when no replacement is given, else
// kReplacementCannotShow.
struct FontEncoded {
  EncodedLines lines;
  bool replaced = false;
};
engine::Result<FontEncoded> encode_in_font(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                           std::uint32_t page, std::uint32_t object, std::string_view text,
                                           bool covered, const std::optional<FontChoice>& replacement,
                                           const std::string& stripped, const LineMaker& make);

// The words of a line: split at every space, so that each further space
// gives an empty word.
std::vector<std::string> line_words(const std::string& line);

}  // namespace folvane::textedit
