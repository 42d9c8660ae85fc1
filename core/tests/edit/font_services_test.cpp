// The stand-in font services: installed families through fontconfig and
// coverage through the font program's character map. DejaVu Sans comes
// with the system (fonts-dejavu-core).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "edit/font_services.h"

namespace folvane::edit {
namespace {

bridge::Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bridge::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FontIndexStandin, FindsInstalledFamiliesOnlyByTheirOwnName) {
  const auto dejavu = font_index_lookup("", "DejaVu Sans", false, false);
  ASSERT_TRUE(dejavu.has_value());
  EXPECT_EQ(dejavu->family, "DejaVu Sans");
  EXPECT_NE(dejavu->path.find("DejaVuSans"), std::string::npos) << dejavu->path;

  const auto bold = font_index_lookup("", "dejavu sans", true, false);
  ASSERT_TRUE(bold.has_value());
  EXPECT_NE(bold->path.find("Bold"), std::string::npos) << bold->path;

  // fontconfig answers a substitute for every family; a substitute is no match.
  EXPECT_FALSE(font_index_lookup("", "Segoe UI", false, false).has_value());
  EXPECT_FALSE(font_index_lookup("", "Geen Bestaande Familie", false, false).has_value());
  EXPECT_FALSE(font_index_lookup("Iets Anders", "DejaVu Sans", false, false).has_value());
}

TEST(FontCoverageStandin, CoverageComesFromTheCharacterMap) {
  const auto dejavu = font_index_lookup("", "DejaVu Sans", false, false);
  ASSERT_TRUE(dejavu.has_value());
  const bridge::Bytes program = read_all(dejavu->path);
  ASSERT_FALSE(program.empty());
  const struct {
    const char* text;
    bool covered;
  } cases[] = {
      {"Hallo wereld", true},
      {"Ωmega en Erdő", true},
      {"tab\tand\r", true},        // control characters are never drawn
      {"\xE4\xB8\xAD", false},     // a CJK ideograph DejaVu lacks
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(font_program_covers(program.data(), program.size(), c.text), c.covered) << c.text;

  const bridge::Bytes garbage(100, 0x41);
  EXPECT_FALSE(font_program_covers(garbage.data(), garbage.size(), "a"));
  EXPECT_FALSE(font_program_covers(nullptr, 0, "a"));
}

}  // namespace
}  // namespace folvane::edit
