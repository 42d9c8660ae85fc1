// What redaction needs to know of a PDF font to place its glyphs: how many
// bytes a character code takes, each code's advance width, and the height
// of the glyphs' boxes, read from the font dictionary with qpdf.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace folvane::redact {

struct FontMetrics {
  bool two_byte = false;  // Identity-H composite font
  // Text space units per width unit: 1/1000, or a Type3 font's FontMatrix.
  double scale = 0.001;
  std::unordered_map<unsigned, double> widths;  // by character code, in width units
  double default_width = 0;
  // The glyph box from the baseline, in text space units of a size-1 font.
  double ascent = 0.8, descent = -0.2;

  // The advances of the one-byte codes, by code, when read_font_metrics
  // has listed them (a width changed afterwards is not seen there).
  std::vector<double> byte_advances;

  double advance(unsigned code) const {
    if (code < byte_advances.size()) return byte_advances[code];
    const auto found = widths.find(code);
    return (found == widths.end() ? default_width : found->second) * scale;
  }
};

// None when the font's glyph widths cannot be known from its dictionary,
// for a standard font listed without widths from the standard metrics, or
// for another font without widths from the font program it embeds (a
// composite font with another encoding than Identity-H, vertical writing, a
// turned Type3 matrix, a font without widths that embeds no readable
// program).
std::optional<FontMetrics> read_font_metrics(QPDFObjectHandle font);

}  // namespace folvane::redact
