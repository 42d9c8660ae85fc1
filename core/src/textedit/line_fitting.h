// A block's new text broken into lines that end within the block's right
// edge, each measured as it is written: in the font it is written in and
// with the gap between words it is written with.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdfium/pdfium_api.h"

namespace folvane::textedit {

struct LineFit {
  // The gap line i is written with, in thousandths of the size; none: the
  // font's space as PDFium sets it.
  std::function<std::optional<double>(std::size_t)> gap;
  // Whether the candidate is line i of the block as it stands: it fits its
  // place and is not measured again (kerning a new line leaves out must not
  // push it over its edge).
  std::function<bool(const std::string&, std::size_t)> held;
  // How many words line i of the block had (0 for a further line): a line
  // keeps that many by closing its gaps (by a fifth at most), as a
  // justified line does.
  std::function<std::size_t(std::size_t)> words_before;
  // The font a candidate is written (and measured) in.
  std::function<pdfium::FPDF_FONT(const std::string&)> font_of;
};

// The text re-wrapped to `widths` (rewrap_lines), every candidate measured
// by a text object made in `document` at `size`, scaled by `k`. `gaps`
// receives each line's gap: fit.gap's, closed where the line would pass
// its width.
std::vector<std::string> fit_lines(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, float size, float k,
                                   std::string_view text, const std::vector<float>& widths, const LineFit& fit,
                                   std::vector<std::optional<double>>& gaps);

}  // namespace folvane::textedit
