// How a composite font's codes split and which CIDs they select: by an
// embedded CMap's code-space ranges (one to four bytes) and CID ranges, by a
// predefined CMap's file where it is installed, else by the code-space
// ranges known for it; a CMap that builds on one that cannot be read is
// not read.
#include <gtest/gtest.h>

#include "contentcut/cmap_codes.h"

namespace folvane::contentcut {
namespace {

constexpr const char* kUtf8 = R"(/CIDInit /ProcSet findresource begin 12 dict begin begincmap
/CMapName /Uni-Utf8-H def /WMode 0 def
4 begincodespacerange <00> <7F> <C080> <DFBF> <E08080> <EFBFBF> <F0808080> <F7BFBFBF> endcodespacerange
2 begincidrange <61> <7a> 12 <e38081> <e38081> 38 endcidrange
1 begincidchar <f0a8a780> 39 endcidchar
endcmap CMapName currentdict /CMap defineresource pop end end)";

TEST(CMapCodes, CodesSplitByTheirRangesAndSelectTheirCids) {
  const std::optional<CodeMap> utf8 = parse_cmap(kUtf8);
  ASSERT_TRUE(utf8);
  const auto rksj = read_code_map(QPDFObjectHandle::newName("/90ms-RKSJ-H"));
  ASSERT_TRUE(rksj);
  const auto ucs2 = read_code_map(QPDFObjectHandle::newName("/UniGB-UCS2-H"));
  ASSERT_TRUE(ucs2);
  const struct {
    const char* what;
    const CodeMap* map;
    std::string bytes;
    std::size_t length;
    std::optional<unsigned> cid;
  } cases[] = {
      {"utf-8, one byte", &*utf8, "bc", 1, 13},
      {"utf-8, three bytes", &*utf8, "\xe3\x80\x81z", 3, 38},
      {"utf-8, four bytes", &*utf8, "\xf0\xa8\xa7\x80", 4, 39},
      {"utf-8, a code no range maps: .notdef", &*utf8, "\xe3\x80\x82", 3, 0},
      {"utf-8, a byte in no range: one byte", &*utf8, "\x80\x80", 1, 0},
      {"utf-8, cut short: what is left", &*utf8, "\xf0\xa8", 2, 0},
      {"Shift-JIS, a half-width letter", rksj.get(), "A\x82\xa0", 1, 264},
      {"Shift-JIS, a kanji", rksj.get(), "\x93\x8c", 2, std::nullopt},
      {"UCS-2, two bytes a code", ucs2.get(), "\x4e\x2d", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.map->code_length(c.bytes), c.length);
    const unsigned code = code_value(std::string_view(c.bytes).substr(0, c.length));
    if (c.cid) EXPECT_EQ(c.map->cid(code, c.length), c.cid);
  }
  EXPECT_GT(rksj->cid(0x938c, 2).value_or(0), 0u) << "the installed file gives the kanji's CID";
  EXPECT_FALSE(parse_cmap("/NoSuchMap usecmap 1 begincodespacerange <00> <FF> endcodespacerange",
                          [](const std::string&) { return std::optional<CodeMap>{}; }));
  EXPECT_FALSE(read_code_map(QPDFObjectHandle::newName("/NoSuch-H")));
  EXPECT_TRUE(read_code_map(QPDFObjectHandle::newName("/90ms-RKSJ-V"))->vertical);
}

}  // namespace
}  // namespace folvane::contentcut
