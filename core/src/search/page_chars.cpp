/*
 * Turns what PDFium reports for characters into parallel lists of codes and displayed boxes, and
 * builds line rectangles and readable strings from them. The lists keep one entry per PDFium
 * character index, with 0 or an absent box where there is nothing to show, so an index found in
 * one is valid in the other. Surrogate halves must be joined before codes are made, since a lone
 * half becomes a space.
 */
#include "search/page_chars.h"

#include <algorithm>
#include <cmath>

#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::search {

namespace {

bool is_scalar_value(std::uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Whether a character box joins the rectangle being built: its vertical
// centre strictly inside it, and not more than its own height to its left.
// Written so that a value that is not a number refuses.
bool joins(const BoxF& rect, const BoxF& box) {
  // With a rectangle starting at 100 and a box 10 high, a box starting at 92 joins, while one at
  // 85 begins a new rectangle.
  const float centre = (box.top + box.bottom) / 2;
  return centre > rect.bottom && centre < rect.top && box.left >= rect.left - (box.top - box.bottom);
}

}  // namespace

void join_surrogate_pairs(std::vector<std::uint32_t>& unicodes) {
  for (std::size_t i = 0; i + 1 < unicodes.size(); ++i) {
    const std::uint32_t high = unicodes[i], low = unicodes[i + 1];
    if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) continue;
    // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    unicodes[i] = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    // The low half's place is emptied, not erased, so later indices still match PDFium's. The
    // increment also steps past it.
    unicodes[++i] = 0;
  }
}

bool is_white_space(char32_t c) { return util::is_whitespace(c); }

char32_t char_code(std::uint32_t unicode) {
  const char32_t c = is_scalar_value(unicode) ? char32_t(unicode) : U' ';
  return c == 0xAD || c == 0x02 ? 0 : c;
}

BoxF display_box(const BoxF& b, const DisplayFrame& frame) {
  return frame.to_display(BoxF{std::min(b.left, b.right), std::min(b.bottom, b.top), std::max(b.left, b.right),
                               std::max(b.bottom, b.top)});
}

void append_char(PageChars& chars, std::uint32_t unicode, bool generated, std::optional<BoxF> user_box,
                 const DisplayFrame& frame) {
  chars.codes.push_back(char_code(unicode));
  if (generated || !user_box) {
    // An empty entry is still added to keep boxes in step with codes.
    chars.boxes.emplace_back();
    return;
  }
  chars.boxes.push_back(display_box(*user_box, frame));
}

std::vector<bridge::PdfNormRect> char_rects(std::span<const std::optional<BoxF>> boxes, const DisplayFrame& frame) {
  std::vector<BoxF> merged;
  for (const std::optional<BoxF>& box : boxes) {
    // Only a box without extent on both axes is skipped; one with height but no width still
    // counts.
    if (!box || (box->top - box->bottom <= 0 && box->right - box->left <= 0)) continue;
    // Only the latest rectangle is tried, so the boxes must come in text order.
    if (!merged.empty() && joins(merged.back(), *box)) {
      BoxF& r = merged.back();
      r = {std::min(r.left, box->left), std::min(r.bottom, box->bottom), std::max(r.right, box->right),
           std::max(r.top, box->top)};
    } else {
      merged.push_back(*box);
    }
  }
  std::vector<bridge::PdfNormRect> rects;
  rects.reserve(merged.size());
  for (const BoxF& r : merged) rects.push_back(frame.norm_rect(r));
  return rects;
}

std::string display_text(std::u32string_view codes) {
  std::string out;
  out.reserve(codes.size());
  for (char32_t c : codes) {
    // Code 0 counts as a control character and would show as a space, splitting a word at a soft
    // hyphen; callers therefore pass text through visible_codes first.
    if (is_white_space(c) || is_control(c)) {
      // A run of white space and controls gives one space, so "a", tab, newline, "b" reads "a b".
      if (out.empty() || out.back() != ' ') out.push_back(' ');
    } else {
      util::append_utf8(out, c);
    }
  }
  return out;
}

std::u32string visible_codes(const std::vector<char32_t>& codes, std::size_t from, std::size_t to) {
  std::u32string out;
  to = std::min(to, codes.size());
  for (std::size_t i = from; i < to; ++i) {
    if (codes[i] != 0) out.push_back(codes[i]);
  }
  return out;
}

}  // namespace folvane::search
