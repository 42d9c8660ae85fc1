// New objects put on a page without touching what the page draws already:
// PDFium draws them on a page of a scratch document and writes its
// content, which is appended to the page with qpdf as a content stream of
// its own. The page's streams stay the objects they were, byte for byte,
// between a new stream that opens with "q" and the appended one that
// closes it again; each resource the new content names (its fonts, its
// graphics states) joins the page's resources under a name the page does
// not use, the name in the content changed to match.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/types.h"

namespace folvane::edit {

// A scratch document as PDFium wrote it, and the page in it that holds the
// new objects and nothing else.
struct ScratchDrawing {
  bridge::Bytes bytes;
  std::uint32_t page = 0;
  // A font the document already holds, by its base font name as PDFium
  // reads it, and a page of the document whose resources name it: the new
  // content uses that font object, not the scratch document's copy of it.
  std::optional<std::string> own_font;
  std::uint32_t own_font_page = 0;
};

enum class Appended {
  done,            // the page draws its objects as before, then the new ones
  text_not_shown,  // a new text object does not read back its text
  not_written,     // the page cannot be written so (the document unchanged)
};

// Appends the drawing to page `page`. `texts` holds, per new object in
// order, the text a text object must read back (none: any). The new
// objects must come back where the scratch page drew them, the old ones as
// they were; only then does the written document take the open one's place.
engine::Result<Appended> append_drawing(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                        const ScratchDrawing& drawing,
                                        const std::vector<std::optional<std::string>>& texts);

// The content with each name token that `renamed` lists (by the name it
// stands for, "/FXF1") written as its new name; every other token as it
// stands. None when the content does not read as tokens.
std::optional<std::string> content_with_names(const std::string& content,
                                              const std::vector<std::pair<std::string, std::string>>& renamed);

}  // namespace folvane::edit
