// The words a redaction takes from a page's vertical writing, which PDFium's
// text page does not list (search::vertical_chars): they leave the rest of
// the document (its information, outline, names) as the words of the text
// page do.
#pragma once

#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/glyph_cut.h"
#include "redact/glyph_ink.h"
#include "redact/redact_area.h"
#include "redact/redacted_word.h"
#include "search/vertical_chars.h"

namespace folvane::redact {

// The words the areas cover, as redacted_words reads the text page's: the
// covered characters (char_covered by their glyph boxes) that are not white
// space, split at every other character and between columns.
std::vector<RedactedWord> covered_vertical_words(const search::VerticalChars& chars,
                                                 const std::vector<RedactArea>& areas);

// Those of the page as `pdf` holds it, but for the glyphs whose origins the
// ink knows (PDFium lists them: redacted_words reads them); none on a page
// without a font of vertical writing, or whose content cannot be read.
std::vector<RedactedWord> vertical_words_under(QPDF& pdf, QPDFPageObjectHelper page,
                                               const std::vector<RedactArea>& areas, const GlyphInk& ink,
                                               contentcut::FontMetricsCache* fonts);

}  // namespace folvane::redact
