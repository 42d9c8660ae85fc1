// Text blocks: paragraphs and list items assembled from lines of one font
// (family, weight, slant and pitch), size, direction and spacing, each with its line texts, the joined block
// text, its objects and the text item of its dominant run as style sample.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "folvane/bridge/records.h"
#include "text/line_grouping.h"

namespace folvane::text {

// The 14 characters that open a list item.
inline constexpr std::u32string_view kBulletChars = U"\u2022\u00B7\u25AA\u2023\u25E6\u25CF\u25CB\u25A0\u25A1\u2013-*\u25BA\u2713";

// Whether a line's text opens a list item: a bullet, "1. ", "12) ", "a)".
bool is_list_item(std::string_view text);

// The text of one line, its runs in line order: a space where two runs stand
// apart, white space collapsed and trimmed.
std::string line_text(const PageTextLine& line);

// Line texts joined with spaces; a hyphen that breaks a word between a
// letter and a lower-case letter is dropped.
std::string join_line_texts(const std::vector<std::string>& lines);

// The blocks of a page from its items and its runs (grouped with gap
// splitting here), top to bottom, then left to right.
std::vector<bridge::PdfTextBlock> text_blocks_from(const std::vector<bridge::PdfTextItem>& items,
                                                   std::vector<PageTextRun> runs, const DisplayFrame& frame);

}  // namespace folvane::text
