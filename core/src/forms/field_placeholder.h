// One requested form field as the engine hands it to the form-field writer:
// the placeholder annotation it put on the page, found again by its name.
#pragma once

#include <cstdint>
#include <string>

namespace folvane::forms {

enum class FieldKind : std::uint8_t { check_box_off = 0, check_box_on = 1, text = 2 };

struct FieldPlaceholder {
  // The placeholder annotation's /Contents, written by the full save as a
  // literal string; never empty.
  std::string name;
  // The field rectangle in user-space points, x0 <= x1 and y0 <= y1.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  FieldKind kind = FieldKind::text;
  // The page's rotation in quarter turns clockwise: the widget is turned
  // back by as much, so that it reads upright as the page is shown.
  int quarter_turns = 0;
};

}  // namespace folvane::forms
