// The font index: names and keys, style flags and scores, the order of the
// walk through the font folders, what is indexed and what is skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "fonts/font_face_reader.h"
#include "fonts/font_folders.h"
#include "fonts/font_index.h"
#include "fonts/font_files.h"

namespace folvane::fonts {
namespace {

using test::FontSpec;
using test::make_fonts;
using test::scratch_path;

// The key drops separators before names are compared, so "Segoe UI" and "SEGOE-UI" both become
// "segoeui". Dropping the plus does not drop a subset tag, as "abcdefarial" shows. Lower-casing
// can lengthen the text: İ turns into i and a combining dot, and that dot stays in the key.
TEST(FontKey, KeepsLettersAndDigitsLowerCased) {
  const struct {
    const char* in;
    const char* key;
  } cases[] = {
      {"Arial-BoldMT", "arialboldmt"}, {"Segoe UI", "segoeui"},   {"SEGOE-UI", "segoeui"},
      {"ABCDEF+Arial", "abcdefarial"}, {"", ""},                  {"- _.", ""},
      {"Ωmega 2", "ωmega2"},          {"İstanbul", "i̇stanbul"}, {"Noto Sans CJK 日本", "notosanscjk日本"},
  };
  for (const auto& c : cases) EXPECT_EQ(font_key(c.in), c.key) << c.in;
}

// The score is a penalty, so the lowest wins. A wrong bold or italic flag costs 10 and a style
// name that is not the plain one for the flags costs 1. "BOLD ITALIC" asked as upright regular
// gives 10 + 10 = 20, while "Condensed" with the same flags gives 21. A name can therefore break
// ties between equal flags but not outweigh a wrong one.
TEST(FontScore, FlagsFirstThenPlainStyleNames) {
  const auto entry = [](const char* style, bool bold, bool italic) {
    return IndexedFont{"p", "F", style, "", bold, italic};
  };
  const struct {
    IndexedFont e;
    bool bold, italic;
    std::uint32_t score;
  } cases[] = {
      {entry("Bold", true, false), true, false, 0},
      {entry("Bold Italic", true, true), true, false, 10},
      {entry("Regular", false, false), false, false, 0},
      {entry("Book", false, false), false, false, 1},
      {entry("", false, false), false, false, 1},
      {entry("BoldItalic", true, true), true, true, 1},
      {entry("BOLD ITALIC", true, true), false, false, 20},
      {entry("Condensed", true, true), false, false, 21},
  };
  for (const auto& c : cases) EXPECT_EQ(font_score(c.bold, c.italic, c.e), c.score) << c.e.style;
}

// The name is tried against the PostScript names first, and only when that finds nothing does the
// family choose by lowest score. For "Segoe UI" in bold, a.ttf and c.ttf each have one wrong flag
// and cost 10, while b.ttf costs 0 and wins, although its family is spelled "SEGOE-UI".
TEST(FontIndexLookup, ExactNameThenBestOfFamily) {
  // The order of the entries matters. "Book" stands before "Regular" so that the score (1 against
  // 0) must pick the later file, and the two "Twin" fonts tie so that position must pick the
  // earlier one.
  const std::vector<IndexedFont> index = {
      {"/u/a.ttf", "Segoe UI", "Regular", "SegoeUI", false, false},
      {"/u/b.ttf", "SEGOE-UI", "Bold", "SegoeUI-Bold", true, false},
      {"/u/c.ttf", "Segoe UI", "Bold Italic", "SegoeUI-BoldItalic", true, true},
      {"/u/d.ttf", "Book Face", "Book", "BookFace-Book", false, false},
      {"/u/e.ttf", "Book Face", "Regular", "BookFace", false, false},
      {"/u/f.ttf", "Arial", "Bold", "Arial-BoldMT", true, false},
      {"/u/g.ttf", "Twin", "Regular", "", false, false},
      {"/u/h.ttf", "Twin", "Regular", "", false, false},
  };
  const struct {
    const char* name;
    const char* family;
    bool bold, italic;
    const char* path;  // nullptr: nothing
  } cases[] = {
      {"Arial-BoldMT", "", false, false, "/u/f.ttf"},        // the name alone, flags aside
      {"ABCDEF+Arial-BoldMT", "Nope", true, false, nullptr},  // a subset tag is part of the key
      {"", "Segoe UI", true, false, "/u/b.ttf"},
      {"--", "segoe ui", true, true, "/u/c.ttf"},           // no letters: the family decides
      {"", "Segoe", false, false, nullptr},
      {"", "Book Face", false, false, "/u/e.ttf"},
      {"", "Twin", false, false, "/u/g.ttf"},               // equal scores: the first found
      {"Unknown-Name", "Segoe UI", false, false, "/u/a.ttf"},
      {"", "", false, false, nullptr},
  };
  for (const auto& c : cases) {
    const auto found = find_in_index(index, c.name, c.family, c.bold, c.italic);
    if (!c.path) {
      EXPECT_FALSE(found.has_value()) << c.name << "/" << c.family;
    } else {
      // The assertion ends the test before an empty result could be dereferenced below.
      ASSERT_TRUE(found.has_value()) << c.name << "/" << c.family;
      EXPECT_EQ(found->path, c.path) << c.name << "/" << c.family;
    }
  }
}

// The last extension decides, whatever its case, and something must stand before it: ".ttf" is
// refused while "x..ttf" passes. Collections (.ttc) are refused as well.
TEST(FontFileName, OnlyTrueTypeAndOpenTypeExtensions) {
  const struct {
    const char* name;
    bool font;
  } cases[] = {{"Font.TTF", true}, {"a.otf", true}, {"a.OtF", true}, {"a.ttc", false}, {"a.woff", false},
               {"a.pfb", false},   {".ttf", false}, {"ttf", false},  {"a.ttf.bak", false}, {"x..ttf", true}};
  for (const auto& c : cases) EXPECT_EQ(font_file_name(c.name), c.font) << c.name;
}

// Fixture folders, with fontconfig pointed at a configuration that names
// the system and per-user folders, and HOME set so that one is personal.
class FontFolders : public ::testing::Test {
 protected:
  // Parents come before their children in the list, because mkdir makes a single level per call:
  // home before home/.fonts, system before system/sub.
  void SetUp() override {
    root = scratch_path("fonts");
    home = root + "/home";
    system = root + "/system";
    personal = home + "/.fonts";
    user = root + "/user";
    for (const std::string& d : {root, home, system, personal, user, system + "/sub"}) mkdir(d.c_str(), 0700);
    const std::string conf = root + "/fonts.conf";
    // The personal folder comes first in the file: the walk still takes it
    // after the user folder and before the system folder.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                        << "<dir>" << personal << "</dir>\n<dir>" << system << "</dir>\n"
                        << "<cachedir>" << root << "/cache</cachedir>\n</fontconfig>\n";
    // Both variables must be set before fontconfig loads its configuration. There is no TearDown,
    // so they stay set for the process until something sets them again.
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
  }

  std::string root, home, system, personal, user;
};

// Nine files are written and five are indexed. Mac.ttf is left out for its name records,
// Collection.ttc and Web.woff for their extensions, and Broken.ttf for its contents.
TEST_F(FontFolders, NamesFlagsAndWhatIsSkipped) {
  make_fonts({
      {system + "/Plain.TTF", "Fixture Sans", "Regular", "FixtureSans", 0x40},
      {system + "/sub/Bold.otf", "Fixture Sans", "Bold", "FixtureSans-Bold", 0x20},
      {system + "/Italic.ttf", "Fixture Sans", "Oblique", "FixtureSans-Oblique", 0x01},
      {system + "/Named.ttf", "Named Only", "Heavy Italic", "", 0x40},
      {system + "/NoStyle.ttf", "No Style", "", "NoStyle", 0x40, "unicode"},
      {system + "/Mac.ttf", "Mac Only", "Regular", "MacOnly", 0x40, "mac"},
      {system + "/Collection.ttc", "Skipped Family", "Regular", "Skipped", 0x40},
      {system + "/Web.woff", "Skipped Family", "Regular", "Skipped", 0x40},
  });
  // The extension is right, so this file gets past the name check and fails only when its face is
  // read. One unreadable file must not end the walk or cost the other fonts their place.
  std::ofstream(system + "/Broken.ttf") << "not a font";

  const std::vector<IndexedFont> index = build_font_index(std::nullopt);
  // Returns the first entry in walk order with exactly this family, or null. The pointer leads
  // into the index, so it holds only as long as the index lives unchanged.
  const auto find = [&](const std::string& family) -> const IndexedFont* {
    for (const IndexedFont& f : index) {
      if (f.family == family) return &f;
    }
    return nullptr;
  };
  ASSERT_EQ(index.size(), 5u);
  // Three files share this family and which comes first depends on the walk, so only its presence
  // is checked here.
  const IndexedFont* plain = find("Fixture Sans");
  ASSERT_NE(plain, nullptr);
  // Bold.otf matches both flags, Plain.TTF has one wrong and Italic.ttf two. The expected path
  // also proves that subfolders are walked.
  const auto bold = find_in_index(index, "", "Fixture Sans", true, false);
  ASSERT_TRUE(bold.has_value());
  EXPECT_EQ(bold->path, system + "/sub/Bold.otf");
  EXPECT_EQ(bold->postscript_name, "FixtureSans-Bold");
  EXPECT_TRUE(bold->bold);
  EXPECT_FALSE(bold->italic);
  // Plain.TTF has one wrong flag and Bold.otf two, so the oblique face wins whatever its style
  // name adds to the score.
  const auto italic = find_in_index(index, "", "Fixture Sans", false, true);
  ASSERT_TRUE(italic.has_value());
  EXPECT_EQ(italic->style, "Oblique");
  EXPECT_TRUE(italic->italic);
  // A match on the PostScript name ignores the flags: bold italic is asked, and the regular face
  // still comes back.
  EXPECT_EQ(find_in_index(index, "FixtureSans", "", true, true)->path, system + "/Plain.TTF");
  // Flags from the style name when the style bits say nothing.
  ASSERT_NE(find("Named Only"), nullptr);
  EXPECT_TRUE(find("Named Only")->italic);
  // "Heavy" in a style name does not count as bold; only the "Italic" part set a flag.
  EXPECT_FALSE(find("Named Only")->bold);
  EXPECT_EQ(find("Named Only")->postscript_name, "");
  ASSERT_NE(find("No Style"), nullptr);
  // A font without a style name is indexed as "Regular". Its names sit in Unicode platform
  // records, so those are read besides the Windows ones.
  EXPECT_EQ(find("No Style")->style, "Regular");
  EXPECT_EQ(find("Mac Only"), nullptr);
  EXPECT_EQ(find("Skipped Family"), nullptr);
}

// The three "Order Sans" faces have equal scores, so the lookup returns whichever folder was
// walked first. That makes the winner a direct check of the folder order.
TEST_F(FontFolders, UserFolderThenPersonalThenSystemAndCyclesEnd) {
  make_fonts({
      {system + "/Order.ttf", "Order Sans", "Regular", "OrderSystem"},
      {personal + "/Order.ttf", "Order Sans", "Regular", "OrderPersonal"},
      {user + "/Order.ttf", "Order Sans", "Regular", "OrderUser"},
      {system + "/Late.ttf", "Late Sans", "Regular", "LateSystem"},
      {personal + "/Late.ttf", "Late Sans", "Regular", "LatePersonal"},
  });
  // This link leads from system/sub back up to system. A walk that did not remember the folders it
  // had visited could go round here.
  ASSERT_EQ(symlink(system.c_str(), (system + "/sub/loop").c_str()), 0);
  // The personal folder can now be reached a second time through the system folder. It has had its
  // turn by then, so its two fonts must not be counted again.
  ASSERT_EQ(symlink(personal.c_str(), (system + "/sub/personal").c_str()), 0);

  const std::vector<IndexedFont> index = build_font_index(user);
  ASSERT_EQ(index.size(), 5u);  // each folder once, however often it is reached
  EXPECT_EQ(index.front().postscript_name, "OrderUser");
  EXPECT_EQ(find_in_index(index, "", "Order Sans", false, false)->postscript_name, "OrderUser");
  EXPECT_EQ(find_in_index(index, "", "Late Sans", false, false)->postscript_name, "LatePersonal");
  // Without a user folder only OrderUser disappears: 5 - 1 = 4.
  EXPECT_EQ(build_font_index(std::nullopt).size(), 4u);
}

// In the program's own font folder only what its user put there counts: a
// link (to a font or a folder of fonts elsewhere) is not followed, and a
// font of another owner is passed over.
TEST_F(FontFolders, TheUserFolderHoldsOnlyTheUsersOwnFonts) {
  // The configuration does not name this folder, so its font could enter the index only through
  // the links made below.
  const std::string elsewhere = root + "/elders";
  mkdir(elsewhere.c_str(), 0755);
  mkdir((user + "/sub").c_str(), 0700);
  make_fonts({
      {user + "/Own.ttf", "Own Sans", "Regular", "OwnSans"},
      {user + "/sub/Deeper.ttf", "Deeper Sans", "Regular", "DeeperSans"},
      {elsewhere + "/Planted.ttf", "Planted Sans", "Regular", "PlantedSans"},
  });
  ASSERT_EQ(symlink((elsewhere + "/Planted.ttf").c_str(), (user + "/Linked.ttf").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), (user + "/linked-folder").c_str()), 0);
  // Giving a file to another owner needs root. In other runs this case is left out, and the
  // expected list is the same either way.
  if (geteuid() == 0) {
    make_fonts({{user + "/Foreign.ttf", "Foreign Sans", "Regular", "ForeignSans"}});
    ASSERT_EQ(chown((user + "/Foreign.ttf").c_str(), 65534, 65534), 0);
  }
  const std::vector<IndexedFont> index = build_font_index(user);
  std::vector<std::string> families;
  for (const IndexedFont& f : index) {
    // Paths under the linked folder are kept too, so a followed link would show up even if the
    // index stored the resolved path. Calling rfind with position 0 tests for a prefix.
    if (f.path.rfind(user + "/", 0) == 0 || f.path.rfind(elsewhere + "/", 0) == 0) families.push_back(f.family);
  }
  // Sorting makes the comparison independent of the order in which the folder was read.
  std::sort(families.begin(), families.end());
  EXPECT_EQ(families, (std::vector<std::string>{"Deeper Sans", "Own Sans"}));
}

// The index is built by a lookup and then shared by later ones, so a font added on disk stays
// unseen until the index is dropped. A change of user folder must drop it as well.
TEST_F(FontFolders, RescanAndUserFolderDropTheIndex) {
  make_fonts({
      {system + "/Base.ttf", "Base Sans", "Regular", "BaseSans"},
  });
  ASSERT_TRUE(font_index("", "Base Sans", false, false).has_value());
  make_fonts({
      {system + "/New.ttf", "New Sans", "Regular", "NewSans"},
  });
  EXPECT_FALSE(font_index("", "New Sans", false, false).has_value());  // the built index stays
  drop_font_index();
  EXPECT_TRUE(font_index("", "New Sans", false, false).has_value());

  make_fonts({
      {user + "/Mine.ttf", "Mine Sans", "Regular", "MineSans"},
  });
  // The user folder has not been set yet, and the index in use was built before this file existed.
  EXPECT_FALSE(font_index("", "Mine Sans", false, false).has_value());
  // No drop_font_index call follows: setting the folder must by itself make the next lookup build
  // a new index.
  set_user_font_folder(user);
  const auto mine = font_index("", "Mine Sans", false, false);
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(mine->path, user + "/Mine.ttf");

  // The new folder replaces the old one, so "Mine Sans" goes. A folder that does not exist adds no
  // fonts and must not keep the system fonts from being indexed.
  set_user_font_folder(root + "/missing");
  EXPECT_FALSE(font_index("", "Mine Sans", false, false).has_value());
  EXPECT_TRUE(font_index("", "Base Sans", false, false).has_value());
}

}  // namespace
}  // namespace folvane::fonts
