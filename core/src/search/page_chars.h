// The characters of one page as PDFium's text page reports them, one entry
// per character index (generated spaces and line breaks included), with
// their loose boxes on the displayed page; and the two views built on them:
// line rectangles and display strings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folvane/bridge/records.h"
#include "text/display_frame.h"

namespace folvane::search {

using text::BoxF;
using text::DisplayFrame;
using text::PointF;

struct PageChars {
  // 0 marks an empty character (the soft hyphen, U+0002, or reported as 0).
  std::vector<char32_t> codes;
  // Displayed points; absent for generated characters and unreadable boxes.
  std::vector<std::optional<BoxF>> boxes;

  std::size_t size() const { return codes.size(); }
};

// Adds one character as PDFium reports it: its code, whether it is
// generated, and its loose box in user space (absent when unreadable), in
// any corner order.
void append_char(PageChars& chars, std::uint32_t unicode, bool generated, std::optional<BoxF> user_box,
                 const DisplayFrame& frame);

// The code append_char keeps for a reported character.
char32_t char_code(std::uint32_t unicode);
// The displayed box append_char keeps for a character's loose box in user
// space (any corner order).
BoxF display_box(const BoxF& user_box, const DisplayFrame& frame);

// PDFium reports a character beyond U+FFFF as its two UTF-16 halves, one
// character index each. Joins every high half directly followed by a low
// half into the code point they encode, at the first index, and leaves 0
// (empty) at the second; a half without its partner stays as it is.
void join_surrogate_pairs(std::vector<std::uint32_t>& unicodes);

// The White_Space property.
bool is_white_space(char32_t c);

// Boxes of a run of characters merged into line rectangles, in page fractions.
std::vector<bridge::PdfNormRect> char_rects(std::span<const std::optional<BoxF>> boxes, const DisplayFrame& frame);

// White space and control characters as single spaces, the rest unchanged.
std::string display_text(std::u32string_view codes);

// codes[from, to) without the empty characters.
std::u32string visible_codes(const std::vector<char32_t>& codes, std::size_t from, std::size_t to);

}  // namespace folvane::search
