// Which fonts of a document are subsets. PDFium reports a font's base name
// with its subset tag already removed, so the tags are read from the file
// itself: the /BaseFont of every font in the pages' resources.
#pragma once

#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "folvane/bridge/records.h"

namespace folvane::textedit {

// Per name after the tag: the distinct tagged names that carry it (for
// "ABCDEF+Arial" and "GHIJKL+Arial": "Arial" → both). Fonts without a tag
// are not listed. A file qpdf cannot read (a user password) lists nothing.
// A document loaded from a file reads it once; the names are kept with it.
using SubsetNames = engine::EngineDoc::TaggedFontNames;
SubsetNames subset_font_names(const pdfium::Pdfium& api, const engine::EngineDoc& doc);

// Marks as subsets the embedded items whose font the file names with a
// subset tag (PDFium's names have lost it).
void mark_subset_items(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                       std::vector<bridge::PdfTextItem>& items);

}  // namespace folvane::textedit
