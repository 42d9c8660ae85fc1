// Writing a text edit into the page's content stream itself: the glyphs of
// the edited objects are cut out of the show operators that drew them,
// chosen by which objects they are, never by where (the rest of each stream
// stays byte for byte), and each new line is written where the first of
// them stood, as a text object of its own inside q ... Q, in the font,
// colour and rendering mode the cut text had: what was drawn over the old
// text stays over the new, and the lines take the edited object's place
// among the page's objects. The text's own font keeps its resource name; a
// replacement font joins the page's fonts under a name of its own, for the
// lines written in it only. The
// document is written with qpdf and read back; it takes the place of the
// open one only when every object that was not edited reads back the same
// and every new line shows its text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "text/display_frame.h"
#include "textedit/line_encoding.h"

namespace folvane::textedit {

struct StreamEdit {
  std::uint32_t page = 0;
  std::vector<std::uint32_t> removed;  // objects whose glyphs go (any order)
  // Per line of the encoded lines: its text matrix in user space (origin
  // included, font size apart).
  std::vector<text::Matrix> placements;
  float size = 0;
  std::vector<bool> keep;  // per line: it stays as the page has it, nothing is written
  // Per line, the gap between its words in thousandths of the text space
  // unit (line_gaps.h); none: the gap its font gives.
  std::vector<std::optional<double>> gaps;
  // When nothing is removed, the object whose text state the new lines
  // take (it stays as it is).
  std::optional<std::uint32_t> style_from;
};

struct StreamEdited {
  std::vector<std::uint32_t> added;              // per non-blank line, its object
  std::map<std::uint32_t, std::uint32_t> moved;  // objects that stayed: index before → after
  engine::KeptPageContent kept;                  // what gives the page back
};

// With no lines, the objects are only taken away. None when the page
// cannot be changed so: its content does not parse, a
// show operator's glyphs cannot be placed (a font whose widths are not
// known), or the result does not read back as it must.
engine::Result<std::optional<StreamEdited>> write_in_stream(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                            const StreamEdit& edit, const FontEncoded& lines);

// The page given back as `kept` found it (its content, without the fonts
// the edit added), when it draws what the edit left there and then draws
// what the edit found; false (nothing changed) otherwise.
engine::Result<bool> restore_page_content(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                          const engine::KeptPageContent& kept);

}  // namespace folvane::textedit
