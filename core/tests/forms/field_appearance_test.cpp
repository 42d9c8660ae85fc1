// Geometry, appearance streams and widget dictionaries of new form fields.
#include <gtest/gtest.h>

#include "forms/field_appearance.h"
#include "forms/number_text.h"

namespace folvane::forms {
namespace {

// Takes a corner and a size, while the placeholder stores two opposite corners. The turns are
// quarter turns of the page.
FieldPlaceholder field(float x0, float y0, float w, float h, FieldKind kind = FieldKind::text, int turns = 0) {
  return FieldPlaceholder{"folvane-field-1-0", x0, y0, x0 + w, y0 + h, kind, turns};
}

// Up to and including 30 high a field is a single line, its font size (height - 4) × 0.7 kept
// between 6 and 12. Above that it gets flag 4096, multi-line, and a fixed size of 10. The border
// is 0.06 of the smaller side, kept between 0.75 and 1.5.
TEST(FieldGeometry, SizesFlagsAndBordersFollowTheFieldHeight) {
  const struct {
    float w, h;
    const char* font_size;
    int flags;
    const char* border;
  } cases[] = {
      {160, 20, "11.2", 0, "1.2"},   // (20 - 4) × 0.7
      {160, 30, "12", 0, "1.5"},     // 18.2 capped at 12; 0.06 × 30 = 1.8 capped
      {160, 30.5f, "10", 4096, "1.5"},
      {160, 10, "6", 0, "0.75"},     // 4.2 raised to 6; 0.6 raised to 0.75
      {13, 13, "6.3", 0, "0.78"},
      {100, 100, "10", 4096, "1.5"},
      {20, 200, "10", 4096, "1.2"},  // the smaller side sets the border
  };
  for (const auto& c : cases) {
    const FieldBox box = field_box(field(0, 0, c.w, c.h));
    // Sizes are compared as the text that goes into the file, so float results such as 11.2 need
    // no tolerance.
    EXPECT_EQ(number_text(text_font_size(box.h)), c.font_size) << c.w << "x" << c.h;
    EXPECT_EQ(text_field_flags(box.h), c.flags) << c.w << "x" << c.h;
    EXPECT_EQ(border_text(border_width(box.w, box.h)), std::string("/BS << /W ") + c.border + " /S /S >>")
        << c.w << "x" << c.h;
  }
}

// The stroke is centred on its path, so the border moves inward by half its width to stay inside
// the box: 1.2 / 2 = 0.6 for the corner, and 160 - 1.2 = 158.8 by 20 - 1.2 = 18.8 for the size.
TEST(FieldAppearance, TextFieldBoxIsAWhiteFillAndAnInsetBorder) {
  EXPECT_EQ(field_background(160, 20), "1 g 0 0 160 20 re f\n1.2 w 0 G 0.6 0.6 158.8 18.8 re S\n");
  // The length of 66 is 20 + 34 bytes for the two background lines, 11 for the marked content and
  // 1 for the newline before endstream. A change to the stream text must change this number too.
  EXPECT_EQ(form_xobject(FieldBox{160, 20, 0}, field_background(160, 20) + "/Tx BMC EMC"),
            "<< /Type /XObject /Subtype /Form /BBox [0 0 160 20] /Resources << >> /Length 66 >>\nstream\n"
            "1 g 0 0 160 20 re f\n1.2 w 0 G 0.6 0.6 158.8 18.8 re S\n/Tx BMC EMC\nendstream");
}

// Points are fractions of the box, so the tick scales with it: 0.24 × 13 = 3.12 and 0.52 × 13 =
// 6.24. The line width scales likewise, 0.09 × 13 = 1.17.
TEST(FieldAppearance, CheckBoxTickRunsThroughThreePointsOfTheBox) {
  EXPECT_EQ(tick_point(13, 13, 0.24f, 0.52f), "3.12 6.24");
  EXPECT_EQ(check_tick(13, 13), "q 1.17 w 1 J 1 j 0 G 3.12 6.24 m 5.46 3.64 l 10.14 9.62 l S Q\n");
  EXPECT_EQ(field_background(13, 13), "1 g 0 0 13 13 re f\n0.78 w 0 G 0.39 0.39 12.22 12.22 re S\n");
}

// The rectangle holds corners, not a size: 72 + 160 = 232 and 700 + 20 = 720. The name is passed
// in with its parentheses, and 14 is the object number of the appearance stream.
TEST(FieldDictionary, TextFieldCarriesNameRectFlagsFontBorderAndAppearance) {
  EXPECT_EQ(text_field_dictionary(field(72, 700, 160, 20), "(Tekstveld 1)", 14),
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Tekstveld 1) /Rect [72 700 232 720] /F 4 /Ff 0 /V () "
            "/DA (/Helv 11.2 Tf 0 g) /MK << /BC [0 0 0] /BG [1 1 1] >> /BS << /W 1.2 /S /S >> /AP << /N 14 0 R >> >>");
}

// The three state entries must agree, while both appearances are listed in either state so that a
// viewer can switch between them. The object numbers are passed as ticked first (15), then empty
// (14).
TEST(FieldDictionary, CheckBoxStateIsWrittenAsValueDefaultAndAppearanceState) {
  const struct {
    FieldKind kind;
    const char* state;
  } cases[] = {{FieldKind::check_box_on, "Yes"}, {FieldKind::check_box_off, "Off"}};
  for (const auto& c : cases) {
    const std::string s = c.state;
    EXPECT_EQ(check_box_dictionary(field(10.5f, 20, 13, 13, c.kind), "(Selectievakje 1)", 15, 14),
              "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Selectievakje 1) /Rect [10.5 20 23.5 33] /F 4 /V /" + s +
                  " /DV /" + s + " /AS /" + s +
                  " /MK << /BC [0 0 0] /BG [1 1 1] /CA (4) >> /BS << /W 0.78 /S /S >> /DA (/ZaDb 0 Tf 0 g) "
                  "/AP << /N << /Yes 15 0 R /Off 14 0 R >> >> >>")
        << c.state;
  }
}

// On a page shown turned, the widget is measured as shown and turned back
// by the page rotation, so that it reads upright.
TEST(FieldDictionary, WidgetOnATurnedPageIsTurnedBackAndMeasuredAsShown) {
  // For an odd number of turns the box swaps its sides, so 160 by 20 is measured as 20 by 160; two
  // turns keep them.
  const struct {
    int turns;
    const char* rotation;
    const char* matrix;
    float shown_w, shown_h;
  } cases[] = {
      {1, " /R 90", " /Matrix [0 1 -1 0 0 0]", 20, 160},
      {2, " /R 180", " /Matrix [-1 0 0 -1 0 0]", 160, 20},
      {3, " /R 270", " /Matrix [0 -1 1 0 0 0]", 20, 160},
  };
  for (const auto& c : cases) {
    const FieldPlaceholder f = field(0, 0, 160, 20, FieldKind::text, c.turns);
    const FieldBox box = field_box(f);
    EXPECT_EQ(box.w, c.shown_w) << c.turns;
    EXPECT_EQ(box.h, c.shown_h) << c.turns;
    const std::string dict = text_field_dictionary(f, "(Tekstveld 1)", 9);
    EXPECT_NE(dict.find(std::string("/MK << /BC [0 0 0] /BG [1 1 1]") + c.rotation + " >>"), std::string::npos)
        << dict;
    // The rectangle stays in page coordinates and is not swapped. Only the appearance box and its
    // matrix follow the turn.
    EXPECT_NE(dict.find("/Rect [0 0 160 20]"), std::string::npos) << dict;
    const std::string xobject = form_xobject(box, "");
    EXPECT_NE(xobject.find(std::string("/BBox [0 0 ") + (c.turns % 2 ? "20 160]" : "160 20]") + c.matrix),
              std::string::npos)
        << xobject;
  }
  // A field 20 wide and 160 high on a quarter-turned page shows as a single
  // line 20 high: no multi-line flag.
  EXPECT_NE(text_field_dictionary(field(0, 0, 20, 160, FieldKind::text, 1), "(T)", 9).find("/Ff 0 "),
            std::string::npos);
}

}  // namespace
}  // namespace folvane::forms
