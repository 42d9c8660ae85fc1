// Font files for the font index tests: a small subset of DejaVu Sans renamed
// with fontTools, so that each file carries the names and style bits a case
// needs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"

namespace folvane::test {

inline constexpr const char* kRenameScript = R"PY(
import io, sys
from fontTools.ttLib import TTFont
from fontTools import subset
base = TTFont(sys.argv[1])
options = subset.Options()
options.name_IDs = []
sub = subset.Subsetter(options)
sub.populate(text="AHalo")
sub.subset(base)
small = io.BytesIO()
base.save(small)
for recipe in sys.argv[2:]:
    dst, family, style, ps, fs_selection, platform = recipe.split("|")
    font = TTFont(io.BytesIO(small.getvalue()))
    name = font["name"]
    name.names = []
    ids = [(3, 1, 0x409)] if platform == "windows" else [(0, 3, 0)] if platform == "unicode" else [(1, 0, 0)]
    for pid, eid, lid in ids:
        name.setName(family, 1, pid, eid, lid)
        if style:
            name.setName(style, 2, pid, eid, lid)
        if ps:
            name.setName(ps, 6, pid, eid, lid)
    font["OS/2"].fsSelection = int(fs_selection)
    font["post"].italicAngle = 0
    font.save(dst)
)PY";

struct FontSpec {
  std::string file;    // path to write
  std::string family;
  std::string style;   // empty: no style name
  std::string postscript;
  int fs_selection = 0x40;  // REGULAR
  std::string platform = "windows";  // or "unicode", "mac"
};

// Writes every font of the list in one run of the script.
inline void make_fonts(const std::vector<FontSpec>& fonts) {
  static const std::string script = [] {
    const std::string path = scratch_path("rename_font.py");
    std::ofstream(path) << kRenameScript;
    return path;
  }();
  std::string command = "/usr/bin/python3 '" + script + "' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  for (const FontSpec& f : fonts) {
    command += " '" + f.file + "|" + f.family + "|" + f.style + "|" + f.postscript + "|" +
               std::to_string(f.fs_selection) + "|" + f.platform + "'";
  }
  const ToolResult r = run_tool(command);
  ASSERT_EQ(r.status, 0) << r.output;
}

}  // namespace folvane::test
