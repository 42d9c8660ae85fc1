// The text items of a page: one record per visible, non-blank text object,
// with its box, font names and style, in the page's object order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folvane/bridge/records.h"
#include "text/text_object_facts.h"

namespace folvane::text {

// A font name split from its six-capital subset tag ("ABCDEF+").
struct SubsetSplit {
  std::string base_font;
  bool subset = false;
};
SubsetSplit split_subset_prefix(std::string_view font_name);

bool font_is_bold(std::string_view base_font, std::optional<int> flags, std::optional<int> weight);
bool font_is_italic(std::string_view base_font, std::optional<int> flags);

// Whether the face sets every glyph on one width: the descriptor's flag, or
// a name that says so ("Courier", "...Mono...", TeX's typewriter faces
// "CMTT10", "CMSLTT10", "LMMono10"), which producers that set the flag to
// "symbolic" alone (pdfTeX) leave as the only sign.
bool font_is_fixed_pitch(std::string_view base_font, std::optional<int> flags);

// The family read off a base font name: "TimesNewRomanPS-BoldMT" gives
// "Times New Roman".
std::string derive_family(std::string_view base_font);
// PDFium's family name when it is usable and names the embedded font
// program, else the derived one (PDFium names the stand-in face of a font
// that is not embedded).
std::string font_family(std::string_view base_font, const std::optional<std::string>& reported_family, bool embedded);

// 0xAARRGGBB, opaque black when the colour is unknown or out of range.
std::uint32_t packed_color(const std::optional<std::array<unsigned, 4>>& rgba);

// Every U+00A0 replaced by an ordinary space.
std::string replace_no_break_spaces(std::string_view utf8);

// The font size scaled by the displayed matrix's d (0 without a matrix).
float scaled_font_size(const TextObjectFacts& object, const DisplayFrame& frame);

std::vector<bridge::PdfTextItem> text_items_from_objects(const std::vector<TextObjectFacts>& objects,
                                                         const DisplayFrame& frame);

}  // namespace folvane::text
