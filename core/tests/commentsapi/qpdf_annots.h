// The annotations of a saved file's first page as qpdf reads them (its JSON
// form), one record each: where the dictionary stands and the keys that tie
// a reply to its comment.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"

namespace folvane::test {

struct QpdfAnnot {
  std::string object;  // "9 0 R", or "direct"
  // Printed as qpdf gives them: names with their slash, references like "9 0 R", text strings with
  // "u:" in front, and "-" for a missing key.
  std::string subtype, nm, irt, rt, state, state_model, contents;
};

// Runs qpdf's JSON through a small Python script that prints one tab-separated line per
// annotation. It takes the first entry of the root /Kids as the page, so that entry must not be a
// page tree node, and the texts must hold no tab or line break.
inline std::vector<QpdfAnnot> qpdf_annots(const std::string& path) {
  // Objects are stored under the part after "obj:", for example "9 0 R", which is just how a
  // reference is written; get() can therefore look a reference up as it stands.
  static const char* kScript =
      "import json, sys\n"
      "objs = {}\n"
      "for item in json.load(sys.stdin)['qpdf'][1:]:\n"
      "    for k, v in item.items():\n"
      "        if k.startswith('obj:'): objs[k[4:]] = v.get('value')\n"
      "        if k == 'trailer': objs[k] = v.get('value')\n"
      "def get(v):\n"
      "    return objs.get(v) if isinstance(v, str) and v.endswith(' R') else v\n"
      "trailer = objs['trailer']\n"
      "pages = get(get(trailer['/Root'])['/Pages'])\n"
      "page = get(pages['/Kids'][0])\n"
      "for entry in get(page.get('/Annots', [])) or []:\n"
      "    a = get(entry)\n"
      "    where = entry if isinstance(entry, str) else 'direct'\n"
      "    vals = [str(a.get(k, '-')) for k in ('/Subtype', '/NM', '/IRT', '/RT', '/State', '/StateModel', "
      "'/Contents')]\n"
      "    print('\\t'.join([where] + vals))\n";
  const std::string script_path = scratch_path("annots.py");
  {
    // The unnamed stream closes at the end of this statement, so the script is fully on disk
    // before Python opens it.
    std::ofstream(script_path) << kScript;
  }
  const ToolResult r = run_tool("qpdf --json=2 --json-key=qpdf '" + path + "' | /usr/bin/python3 '" + script_path + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<QpdfAnnot> out;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string v; std::getline(fields, v, '\t');) f.push_back(v);
    // getline gives no field after a final tab, so an empty last value would leave seven; padding
    // keeps f[7] valid.
    f.resize(8);
    out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
  }
  return out;
}

inline void expect_qpdf_check(const std::string& path) {
  const ToolResult r = run_tool("qpdf --check '" + path + "'");
  EXPECT_EQ(r.status, 0) << path << "\n" << r.output;
}

}  // namespace folvane::test
