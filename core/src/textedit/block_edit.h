// Replacing the text of a block in place: one new text object per line in
// the block's font, size, colour and matrix at the block's line positions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "text/display_frame.h"
#include "textedit/fallback_font.h"

namespace folvane::textedit {

// Line origins and the distance between them, in the page's user space.
struct LineLayout {
  std::vector<text::PointF> origins;
  float line_height = 0;
};

struct BlockEdit {
  std::uint32_t page = 0;
  std::vector<std::uint32_t> objects;  // any order, repeats allowed
  std::string text;                    // "\n" between lines
  std::optional<FontChoice> replacement;
  bool rewrap = false;
  std::optional<LineLayout> layout;    // used when it holds an origin
};

struct BlockEdited {
  std::vector<std::uint32_t> objects;  // the new objects, in line order
  std::vector<std::string> texts;
  bool font_replaced = false;
  LineLayout previous;                 // the block's layout before the edit
};

// On the engine thread. Nothing changes unless the whole edit succeeds on a
// copy of the page first.
engine::Result<BlockEdited> edit_text_block_job(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                const BlockEdit& edit);

}  // namespace folvane::textedit
