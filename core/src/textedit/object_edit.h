// Replacing the text of one text object, and removing page objects.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "textedit/fallback_font.h"

namespace folvane::textedit {

// The lines that show text, each in an object of its own (a blank line has
// none), as the edit wrote them. Where the page is rewritten through PDFium
// instead, the first line, blank or not, is in the edited object itself
// (its own font) or in a new object (the replacement).
struct ObjectEdited {
  // The object of the first line that shows text; with none, the page's
  // object count.
  std::uint32_t object = 0;
  bool font_replaced = false;
  std::vector<std::uint32_t> added;  // the objects of the further lines
};

// On the engine thread. The object is cut out of the page's content stream
// and its lines written anew (stream_edit.h); a page that cannot be cut so
// is rewritten through PDFium. Nothing changes unless the edit succeeds on
// a copy of the page first.
engine::Result<ObjectEdited> edit_object_text_job(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                  std::uint32_t page, std::uint32_t object, const std::string& text,
                                                  const std::optional<FontChoice>& replacement);

// Removes the objects at the indices (any order, repeats allowed) and, with
// each text object, its fake-bold copies. Refused with nothing changed when
// an index is not on the page or the rest of the page would not survive.
engine::Result<bridge::Unit> remove_text_objects_job(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                     std::uint32_t page, std::vector<std::uint32_t> objects);

}  // namespace folvane::textedit
