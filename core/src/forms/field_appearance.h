// The geometry, appearance streams and widget dictionaries of new form
// fields, as PDF text. A field is one dictionary: a terminal field merged
// with its only widget annotation.
#pragma once

#include <string>
#include <string_view>

#include "forms/field_placeholder.h"

namespace folvane::forms {

// The measures of one field as it is shown: width and height in points
// (swapped against the user-space rectangle on a page turned a quarter),
// and the widget rotation that keeps it upright.
struct FieldBox {
  float w = 0, h = 0;
  int quarter_turns = 0;
};

FieldBox field_box(const FieldPlaceholder& field);

// min(1.5, max(0.75, 0.06 × the smaller side)).
float border_width(float w, float h);
// 10 above 30 points of height, else min(12, max(6, (h − 4) × 0.7)).
float text_font_size(float h);
// 4096 (multi-line) above 30 points of height, else 0.
int text_field_flags(float h);

// "[x0 y0 x1 y1]" in number texts.
std::string rect_text(const FieldPlaceholder& field);
// "/BS << /W bw /S /S >>".
std::string border_text(float bw);

// A white box filling the field and a black border of the border width
// whose line lies inside the box.
std::string field_background(float w, float h);
// The number texts of (fx × w) and ((1 − fy) × h), separated by a space.
std::string tick_point(float w, float h, float fx, float fy);
// The black tick of a check box that is on, drawn with round caps and joins.
std::string check_tick(float w, float h);

// A form XObject of the given box and content (no resources). On a turned
// page its /Matrix turns the box counter-clockwise by the quarter turns.
std::string form_xobject(const FieldBox& box, std::string_view content);

// The widget dictionaries. `name_token` is the field name as a PDF string
// token; `appearance`, `on` and `off` are object numbers.
std::string text_field_dictionary(const FieldPlaceholder& field, std::string_view name_token,
                                  unsigned long long appearance);
std::string check_box_dictionary(const FieldPlaceholder& field, std::string_view name_token,
                                 unsigned long long on, unsigned long long off);

// The Helvetica and ZapfDingbats font objects every batch writes.
inline constexpr std::string_view kHelveticaFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
inline constexpr std::string_view kZapfDingbatsFont = "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>";

}  // namespace folvane::forms
