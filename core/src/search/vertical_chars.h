// The characters of a page's vertical writing (a composite font whose CMap
// writes vertically: a predefined "-V" CMap, Identity-V, an embedded CMap
// with /WMode 1). PDFium's text page lists none of them, so the find reads
// them from the page's content as the cut places them (contentcut), each
// with its glyph's box and its text from the font (CodeText).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/glyph_cut.h"
#include "text/display_frame.h"

namespace folvane::search {

struct VerticalChars {
  // In content order; a space (without a box) where the next glyph does
  // not go on down the column of the one before.
  std::vector<char32_t> codes;
  // Each character's glyph box in user space, the same for every
  // character of one glyph.
  std::vector<std::optional<text::BoxF>> boxes;
};

// Whether a font the page may show writes vertically, as a cut places its
// glyphs (FontMetrics::vertical, read into `fonts`): one of its resources,
// set by Tf or through the graphics state (gs), or of the forms it draws.
bool has_vertical_font(QPDFPageObjectHelper page, contentcut::FontMetricsCache& fonts);

// The characters of the vertical writing the page's content shows, in the
// forms it draws too (as deep as a cut goes), but for the glyphs `listed` tells by
// their origin (those PDFium's text page lists: its find finds them); none
// where the content cannot be read. `fonts` keeps the fonts' metrics for
// the next page.
std::optional<VerticalChars> vertical_chars(QPDF& pdf, QPDFPageObjectHelper page,
                                            const std::function<bool(double x, double y)>& listed,
                                            contentcut::FontMetricsCache* fonts = nullptr);

}  // namespace folvane::search
