// The whole-word find in Japanese, where no space separates words: a word
// the page shows inside a line of kanji and kana is found, and its hits,
// marked, take exactly it out of the saved file.
#include <fstream>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

// One line of Japanese in HeiseiMin-W3, not embedded, under the predefined
// CMap `cmap`, with 秘密 twice inside it and a Latin word beside kana.
std::string japanese_line(const std::string& cmap) {
  const std::string dir = scratch_path("unspaced");
  run_tool("mkdir -p '" + dir + "'");
  const std::string script = dir + "/make.py", pdf = dir + "/" + cmap + ".pdf";
  std::ofstream(script) << R"PY(
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import CIDFont, UnicodeCIDFont
cmap = sys.argv[2]
line = "これは秘密の書類です。PDFで秘密保持"
if cmap == "90ms-RKSJ-H":
    pdfmetrics.registerFont(CIDFont("HeiseiMin-W3", cmap))
    name, shown = "HeiseiMin-W3-" + cmap, line.encode("cp932").decode("latin-1")
else:
    pdfmetrics.registerFont(UnicodeCIDFont("HeiseiMin-W3"))
    name, shown = "HeiseiMin-W3", line
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.setFont(name, 14)
c.drawString(72, 700, shown)
c.showPage()
c.save()
)PY";
  const ToolResult made = run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "' " + cmap);
  EXPECT_EQ(made.status, 0) << made.output;
  return pdf;
}

std::string text_of(const std::string& path) { return run_tool("pdftotext '" + path + "' - 2>/dev/null").output; }

std::size_t occurrences(const std::string& text, const std::string& term) {
  std::size_t n = 0;
  for (std::size_t at = text.find(term); at != std::string::npos; at = text.find(term, at + 1)) ++n;
  return n;
}

TEST(UnspacedWords, AWholeWordInsideAJapaneseLineIsFoundAndItsHitsRedactedAlone) {
  for (const char* cmap : {"90ms-RKSJ-H", "UniJIS-UCS2-H"}) {
    SCOPED_TRACE(cmap);
    const std::string before = japanese_line(cmap);
    ASSERT_EQ(occurrences(text_of(before), "秘密"), 2u) << text_of(before);

    const u32 doc = open_pdf(read_file(before));
    const List<PdfRedaction> marks = marks_for(doc, "秘密", true);
    ASSERT_EQ(marks.size(), 2u) << "the whole-word find missed 秘密 between kana";
    EXPECT_EQ(marks_for(doc, "pdf", true).size(), 1u) << "PDF stands between a full stop and kana";
    EXPECT_TRUE(marks_for(doc, "pd", true).empty()) << "PD is only part of the Latin word PDF";

    const Reply done = redact(doc, marks);
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string text = text_of(saved_and_checked(doc, std::string("unspaced-") + cmap + ".pdf"));
    EXPECT_EQ(occurrences(text, "秘"), 0u) << text;
    EXPECT_EQ(occurrences(text, "密"), 0u) << text;
    for (const char* kept : {"これは", "の書類です。", "PDF", "で", "保持"}) {
      EXPECT_NE(text.find(kept), std::string::npos) << kept << " went:\n" << text;
    }
  }
}

}  // namespace
}  // namespace folvane::test
