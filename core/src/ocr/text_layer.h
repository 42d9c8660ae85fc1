// Recognised words written into a page as invisible text: one text object
// per word in the standard font Helvetica (not embedded), render mode 3,
// sized and stretched over the word's box, turned to read upright on the
// displayed page. The page looks unchanged; extraction, search and selection
// find the words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/page_geometry.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::ocr {

// The word as written: characters the standard font's encoding lacks
// dropped, then white space trimmed at both ends. Empty: the word is skipped.
std::string placeable_text(std::string_view word);

// Where a word box goes, in points.
struct WordGeometry {
  float width = 0;   // the box width (wp)
  float height = 0;  // the box height (hp)
  float font_size = 0;
  engine::PagePoint baseline_start;  // user space, before the rotation of the object
};

// The geometry of a word box (fractions of the displayed page) on a page of
// the given box and quarter turns; nothing when the box is under 0.5 points
// either way or its numbers cannot be written into the file.
std::optional<WordGeometry> word_geometry(const bridge::PdfRecognizedText& word, const engine::PageBox& box, int turns);

// Places the words on page `page`, in order, and answers how many it placed.
// Every word goes into the page loaded once; the content stream is written
// once at the end. A failure ends the call: the words placed before it stay.
// Each word is stretched so that its characters' advances span its box. A
// word whose entry in `spaced` is true has another word of its line after
// it: its text object ends in a space (beyond its box), so that extraction
// and search read the line as words. The last word of a line has none; the
// next line starts a line of its own.
engine::Result<bridge::u32> ocr_text_layer(const pdfium::Pdfium& api, engine::EngineDoc& doc, bridge::u32 page,
                                           const std::vector<bridge::PdfRecognizedText>& words,
                                           const std::vector<bool>& spaced = {});

// ocr_text_layer as one engine job on the open document `doc`.
engine::Result<bridge::u32> write_text_layer_job(bridge::u32 doc, bridge::u32 page,
                                                 std::vector<bridge::PdfRecognizedText> words,
                                                 std::vector<bool> spaced = {});

}  // namespace folvane::ocr
