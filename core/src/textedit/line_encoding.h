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
#include "textedit/line_gaps.h"
#include "textedit/line_objects.h"

namespace folvane::textedit {

struct EncodedLines {
  std::vector<std::string> lines;               // as the line maker gave them
  std::vector<std::vector<std::string>> words;  // per line, each word's codes (an empty one per further space)
  std::vector<bool> shows;                      // per line: encoded, and each word reads back as itself
  std::optional<std::string> space;             // the code of a space the font draws with a width
  FontGap gap;                                  // the word gap the font gives itself
  bridge::Bytes scratch;                        // the scratch document the codes were read from
  std::string font_resource;                    // the lines' font on its first page, "/FXF1"
};

// Makes the lines in the font (`make` is given the scratch document and the
// font loaded there, so that it can measure) and encodes those `wanted`
// takes (given the line's number and text; the others get no words). None
// when the scratch page cannot be written or read back.
using LineMaker = std::function<engine::Result<std::vector<std::string>>(pdfium::FPDF_DOCUMENT, pdfium::FPDF_FONT)>;
using LineFilter = std::function<bool(std::size_t, const std::string&)>;
engine::Result<std::optional<EncodedLines>> encode_lines(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                         std::uint32_t page, const LineFont& font,
                                                         const LineMaker& make, const LineFilter& wanted);

// The lines encoded line by line: in the text's own font (that of the text
// object at `font.object`) where `covers` tells that font has the line's
// glyphs and its words read back, else in `replacement`. Lines `kept`
// selects stay as the page has them and are not encoded; their glyphs do
// not count. Without a usable font for a line: "MISSING_GLYPHS:" +
// `stripped` when no replacement is given, else kReplacementCannotShow.
struct FontEncoded {
  std::vector<std::string> lines;    // as the line maker gave them
  std::optional<EncodedLines> own;   // the lines in the text's own font
  std::optional<EncodedLines> other;  // the lines in the replacement font
  std::vector<bool> replaced;        // per line: written in the replacement font
  bool any_replaced() const;
};
struct FontRule {
  std::function<bool(const std::string&)> covers;
  LineFilter kept;  // none: every line is written
};
engine::Result<FontEncoded> encode_in_font(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                           std::uint32_t page, std::uint32_t object, std::string_view text,
                                           const FontRule& rule, const std::optional<FontChoice>& replacement,
                                           const std::string& stripped, const LineMaker& make);

// The words of a line: split at every space, so that each further space
// gives an empty word.
std::vector<std::string> line_words(const std::string& line);

}  // namespace folvane::textedit
