// The new line objects a text edit's rewrite through PDFium places: each
// line in the edited text's style, moved to its own origin.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/result.h"
#include "rewrite/page_rewrite.h"
#include "text/display_frame.h"
#include "textedit/line_objects.h"

namespace folvane::textedit {

// One text object per line from `first` on, in `font` at the style's size,
// with the style's matrix moved to the line's origin (`origin(i)`, user
// space) and its fill colour. A blank line gets none, but for line `first`
// when `blank_first_kept`. An origin beyond what a PDF number writes
// refuses the edit.
engine::Result<std::vector<rewrite::NewObject>> placed_lines(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                             pdfium::FPDF_FONT font, const ObjectStyle& style,
                                                             const std::vector<std::string>& lines, std::size_t first,
                                                             bool blank_first_kept,
                                                             const std::function<text::PointF(std::size_t)>& origin);

}  // namespace folvane::textedit
