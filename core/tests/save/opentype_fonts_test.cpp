// Which embedded programs are stored as CFF OpenType fonts: name-keyed CFF
// outlines only, read from the OpenType table directory and the CFF Top
// DICT; a file with none such comes back as nothing.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "save/opentype_fonts.h"

namespace folvane::save {
namespace {

using bridge::Bytes;

void put(Bytes& out, std::uint32_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An "OTTO" program whose only table is a CFF table with one font named
// "A" and the given Top DICT.
Bytes otto_with_top_dict(const Bytes& top) {
  Bytes cff = {1, 0, 4, 1};
  put(cff, 1, 2), cff.push_back(1), cff.push_back(1), cff.push_back(2), cff.push_back('A');  // Name INDEX
  put(cff, 1, 2), cff.push_back(1), cff.push_back(1), cff.push_back(static_cast<std::uint8_t>(top.size() + 1));
  cff.insert(cff.end(), top.begin(), top.end());
  Bytes font;
  put(font, 0x4F54544F, 4), put(font, 1, 2), put(font, 16, 2), put(font, 0, 2), put(font, 0, 2);
  put(font, 0x43464620, 4), put(font, 0, 4), put(font, 28, 4), put(font, static_cast<std::uint32_t>(cff.size()), 4);
  font.insert(font.end(), cff.begin(), cff.end());
  return font;
}

TEST(OpenTypeFonts, NameKeyedCffOnly) {
  // FontBBox 0 0 0 0; ROS 391 392 0 (28: a two-octet operand); a real, -2.5.
  const Bytes bbox = {139, 139, 139, 139, 5};
  const Bytes ros = {28, 0x01, 0x87, 28, 0x01, 0x88, 139, 12, 30};
  const Bytes real_then_bbox = {30, 0xE2, 0xA5, 0xFF, 17, 139, 139, 139, 139, 5};
  Bytes truncated = otto_with_top_dict(bbox);
  truncated.resize(truncated.size() - 3);
  struct Case {
    const char* name;
    Bytes program;
    bool by_glyph_index;
  } cases[] = {
      {"P052 (URW, name-keyed CFF)", test::read_file("/usr/share/fonts/opentype/urw-base35/P052-Roman.otf"), true},
      {"DejaVu Sans (TrueType)", test::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), false},
      {"name-keyed Top DICT", otto_with_top_dict(bbox), true},
      {"a real before the operator", otto_with_top_dict(real_then_bbox), true},
      {"CID-keyed Top DICT", otto_with_top_dict(ros), false},
      {"CFF table cut short", truncated, false},
      {"no program", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(opentype_cff_by_glyph_index(c.program), c.by_glyph_index) << c.name;
}

TEST(OpenTypeFonts, FilesWithoutSuchAFontComeBackAsNothing) {
  EXPECT_FALSE(with_opentype_fonts_as_cff(test::make_pdf()));
  EXPECT_FALSE(with_opentype_fonts_as_cff(test::to_bytes("/CIDFontType2 but no PDF")));
}

}  // namespace
}  // namespace folvane::save
