// What redaction needs to know of a PDF font to place its glyphs: how many
// bytes a character code takes (one for a simple font, by its CMap's
// code-space ranges for a composite one), each code's advance width (a
// composite font's by the CID its CMap gives the code), and the height of
// the glyphs' boxes, read from the font dictionary with qpdf.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "contentcut/cmap_codes.h"
#include "contentcut/vertical_writing.h"

namespace folvane::contentcut {

struct FontMetrics {
  // A composite font's CMap; none for a simple font (a byte a code).
  std::shared_ptr<const CodeMap> cmap;
  // Text space units per width unit: 1/1000, or a Type3 font's FontMatrix.
  double scale = 0.001;
  // By character code, a composite font's by CID; in width units.
  std::unordered_map<unsigned, double> widths;
  double default_width = 0;
  // The glyph box from the baseline, in text space units of a size-1 font.
  double ascent = 0.8, descent = -0.2;

  // Vertical writing (vertical_writing.h): each glyph's vertical advance
  // and position vector; none for horizontal writing.
  std::shared_ptr<const VerticalMetrics> vertical;

  // The advances of the one-byte codes, by code, when read_font_metrics
  // has listed them (a width changed afterwards is not seen there).
  std::vector<double> byte_advances;

  // The bytes the code at the start of `rest` takes.
  std::size_t code_length(std::string_view rest) const {
    return cmap ? cmap->code_length(rest) : std::min<std::size_t>(rest.size(), 1);
  }

  // The advance of the code of `length` bytes.
  double advance(unsigned code, std::size_t length = 1) const {
    if (!cmap && code < byte_advances.size()) return byte_advances[code];
    const unsigned key = cmap ? cmap->cid(code, length).value_or(0) : code;
    const auto found = widths.find(key);
    return (found == widths.end() ? default_width : found->second) * scale;
  }

  // Whether the code is the one word spacing applies to: a single byte 32.
  bool word_space(unsigned code, std::size_t length) const { return length == 1 && code == 32; }
};

// None when the font's glyph widths cannot be known from its dictionary,
// for a standard font listed without widths from the standard metrics, or
// for another font without widths from the font program it embeds (a
// composite font whose CMap cannot be read, or whose CIDs are unknown
// while its widths differ, vertical writing, a turned Type3 matrix, a font
// without widths that embeds no readable program).
std::optional<FontMetrics> read_font_metrics(QPDFObjectHandle font);

// As read_font_metrics, and for a composite font of vertical writing its
// vertical metrics too (FontMetrics::vertical): what placing its glyphs in
// a content walk needs. A writer of new text in the font reads it with
// read_font_metrics, which writes horizontally only.
std::optional<FontMetrics> read_placing_metrics(QPDFObjectHandle font);

}  // namespace folvane::contentcut
