/*
 * Writes new form fields as PDF text. field_box first turns the user-space rectangle into the
 * width and height the reader sees, and border, font size, flags and drawing are computed from
 * that box, while /Rect keeps the page's own coordinates. Drawings are made upright, and
 * form_xobject adds the matrix that turns them. The dictionary functions refer to those drawings
 * by object numbers the caller has assigned.
 */
#include "forms/field_appearance.h"

#include <algorithm>

#include "forms/number_text.h"

namespace folvane::forms {
namespace {

std::string n(float v) { return number_text(v); }

// /MK: black border, white background, the caption of a check box, and the
// widget's rotation on a turned page.
std::string appearance_characteristics(const FieldBox& box, std::string_view caption) {
  std::string mk = "/MK << /BC [0 0 0] /BG [1 1 1]";
  if (!caption.empty()) mk.append(" /CA ").append(caption);
  if (box.quarter_turns != 0) mk += " /R " + std::to_string(90 * box.quarter_turns);
  return mk + " >>";
}

// The counter-clockwise turn of a widget's appearance by quarter turns.
std::string_view turn_matrix(int quarter_turns) {
  // With the matrix for one turn the point (1, 0) goes to (0, 1), so a 100 by 20 box covers x from
  // -20 to 0. No shift is needed, since a viewer fits the turned box into /Rect.
  switch (quarter_turns) {
    case 1: return "[0 1 -1 0 0 0]";
    case 2: return "[-1 0 0 -1 0 0]";
    case 3: return "[0 -1 1 0 0 0]";
    default: return {};
  }
}

}  // namespace

FieldBox field_box(const FieldPlaceholder& field) {
  const float w = field.x1 - field.x0, h = field.y1 - field.y0;
  // A count outside 0 to 3 is treated as no turn. Odd turns swap the sides: a rectangle 20 wide
  // and 100 high with one turn gives a box of 100 by 20.
  const int turns = field.quarter_turns >= 0 && field.quarter_turns <= 3 ? field.quarter_turns : 0;
  return turns % 2 ? FieldBox{h, w, turns} : FieldBox{w, h, turns};
}

float border_width(float w, float h) { return std::min(1.5f, std::max(0.75f, 0.06f * std::min(w, h))); }

// A height of 20 gives 11.2. The step at 30 is the same as in text_field_flags, so multi-line
// fields get the fixed size; the two must change together.
float text_font_size(float h) { return h > 30 ? 10.0f : std::min(12.0f, std::max(6.0f, (h - 4) * 0.7f)); }

int text_field_flags(float h) { return h > 30 ? 4096 : 0; }

std::string rect_text(const FieldPlaceholder& f) {
  return "[" + n(f.x0) + " " + n(f.y0) + " " + n(f.x1) + " " + n(f.y1) + "]";
}

std::string border_text(float bw) { return "/BS << /W " + n(bw) + " /S /S >>"; }

std::string field_background(float w, float h) {
  // A stroke is centred on its path, hence the inset of half a border width. For 100 by 20 the
  // border is 1.2, and the path starts at 0.6 0.6 and measures 98.8 by 18.8.
  const float bw = border_width(w, h);
  return "1 g 0 0 " + n(w) + " " + n(h) + " re f\n" + n(bw) + " w 0 G " + n(0.5f * bw) + " " + n(0.5f * bw) + " " +
         n(w - bw) + " " + n(h - bw) + " re S\n";
}

// fy counts down from the top while y in PDF runs upwards: in a 20 by 20 box (0.24, 0.52) becomes
// about 4.8 9.6.
std::string tick_point(float w, float h, float fx, float fy) { return n(fx * w) + " " + n((1 - fy) * h); }

std::string check_tick(float w, float h) {
  const float m = std::min(w, h);
  return "q " + n(0.09f * m) + " w 1 J 1 j 0 G " + tick_point(w, h, 0.24f, 0.52f) + " m " +
         tick_point(w, h, 0.42f, 0.72f) + " l " + tick_point(w, h, 0.78f, 0.26f) + " l S Q\n";
}

std::string form_xobject(const FieldBox& box, std::string_view content) {
  std::string out = "<< /Type /XObject /Subtype /Form /BBox [0 0 " + n(box.w) + " " + n(box.h) + "]";
  if (const std::string_view m = turn_matrix(box.quarter_turns); !m.empty()) out.append(" /Matrix ").append(m);
  // The line feed between the content and "endstream" counts in /Length.
  out += " /Resources << >> /Length " + std::to_string(content.size() + 1) + " >>\nstream\n";
  out.append(content);
  out += "\nendstream";
  return out;
}

std::string text_field_dictionary(const FieldPlaceholder& field, std::string_view name_token,
                                  unsigned long long appearance) {
  const FieldBox box = field_box(field);
  std::string out = "<< /Type /Annot /Subtype /Widget /FT /Tx /T ";
  out.append(name_token);
  out += " /Rect " + rect_text(field) + " /F 4 /Ff " + std::to_string(text_field_flags(box.h)) +
         " /V () /DA (/Helv " + n(text_font_size(box.h)) + " Tf 0 g) " + appearance_characteristics(box, {}) + " " +
         border_text(border_width(box.w, box.h)) + " /AP << /N " + std::to_string(appearance) + " 0 R >> >>";
  return out;
}

std::string check_box_dictionary(const FieldPlaceholder& field, std::string_view name_token, unsigned long long on,
                                 unsigned long long off) {
  const FieldBox box = field_box(field);
  const std::string state = field.kind == FieldKind::check_box_on ? "Yes" : "Off";
  std::string out = "<< /Type /Annot /Subtype /Widget /FT /Btn /T ";
  out.append(name_token);
  // /AS must name a key of the /N dictionary, so the two state names have to match the entries
  // written there. "4" is the check mark in ZapfDingbats.
  out += " /Rect " + rect_text(field) + " /F 4 /V /" + state + " /DV /" + state + " /AS /" + state + " " +
         appearance_characteristics(box, "(4)") + " " + border_text(border_width(box.w, box.h)) +
         " /DA (/ZaDb 0 Tf 0 g) /AP << /N << /Yes " + std::to_string(on) + " 0 R /Off " + std::to_string(off) +
         " 0 R >> >> >>";
  return out;
}

}  // namespace folvane::forms
