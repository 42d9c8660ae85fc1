// The font index through the bridge: lookup (id 20) by name, family or a
// family fontconfig is configured to show it in, rescan (22) and the user
// font folder (23).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "fonts/font_files.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

using bridge::Opt;
using bridge::Str;

constexpr int kFindFont = 20, kRescan = 22, kUserDir = 23;

Opt<bridge::PdfFontMatch> find_font(const std::string& name, const std::string& family, bool bold = false,
                                    bool italic = false) {
  return answer<Opt<bridge::PdfFontMatch>>(call(kFindFont, Str(name), Str(family), bold, italic));
}

TEST(FontBridge, UserFolderRescanAndPathsAsText) {
  const std::string root = scratch_path("bridge-fonts");
  const std::string system = root + "/system", user = root + "/user";
  // A folder name that is not UTF-8 reaches the application with U+FFFD.
  const std::string odd = user + "/m\xE9lange";
  for (const std::string& d : {root, system, user, odd}) mkdir(d.c_str(), 0700);
  const std::string conf = root + "/fonts.conf";
  // "Oude Sans" is configured to be shown in Bridge Sans; "Andere Sans" only
  // falls back to it, as any family falls back to some installed face.
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << system << "</dir>"
                      << "<alias binding=\"strong\"><family>Oude Sans</family><accept><family>Bridge Sans</family>"
                      << "</accept></alias><alias><family>Andere Sans</family><default><family>Bridge Sans</family>"
                      << "</default></alias></fontconfig>\n";
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  make_fonts({{system + "/Sys.ttf", "Bridge Sans", "Regular", "BridgeSans"},
              {odd + "/Mine.ttf", "Mine Sans", "Bold", "MineSans-Bold", 0x20}});
  start_engine();

  const auto sys = find_font("", "Bridge Sans");
  ASSERT_TRUE(sys.has_value());
  EXPECT_EQ(sys->path, system + "/Sys.ttf");
  EXPECT_EQ(sys->family, "Bridge Sans");
  EXPECT_EQ(sys->style, "Regular");
  EXPECT_FALSE(find_font("", "Mine Sans").has_value());
  const auto alias = find_font("OudeSans-Bold", "Oude Sans", true);
  ASSERT_TRUE(alias.has_value());
  EXPECT_EQ(alias->path, system + "/Sys.ttf");
  EXPECT_EQ(alias->family, "Bridge Sans");
  EXPECT_FALSE(find_font("", "Andere Sans").has_value());

  answer<bridge::Unit>(call(kUserDir, Str(user)));
  const auto mine = find_font("MineSans-Bold", "");
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(mine->path, user + "/m\xEF\xBF\xBDlange/Mine.ttf");
  EXPECT_EQ(mine->style, "Bold");

  make_fonts({{system + "/Later.ttf", "Later Sans", "Regular", "LaterSans"}});
  EXPECT_FALSE(find_font("", "Later Sans").has_value());
  answer<bridge::Unit>(call(kRescan));
  EXPECT_TRUE(find_font("", "Later Sans").has_value());
}

}  // namespace
}  // namespace folvane::test
