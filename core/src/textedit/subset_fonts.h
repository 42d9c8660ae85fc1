// Which fonts of a document are subsets. PDFium reports a font's base name
// with its subset tag already removed, so the tags are read from the file
// itself: the /BaseFont of every font in the pages' resources.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/engine_doc.h"

namespace folvane::textedit {

// Per name after the tag: the distinct tagged names that carry it (for
// "ABCDEF+Arial" and "GHIJKL+Arial": "Arial" → both). Fonts without a tag
// are not listed. A file qpdf cannot read (a user password) lists nothing.
using SubsetNames = std::map<std::string, std::set<std::string>>;
SubsetNames subset_font_names(const pdfium::Pdfium& api, const engine::EngineDoc& doc);

}  // namespace folvane::textedit
