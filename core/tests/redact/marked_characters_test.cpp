// Every character under a mark goes, whatever its font: an invisible OCR
// text layer in a TrueType font without outlines, a composite font whose
// CMap is embedded (codes of one to four bytes) or predefined and not
// embedded (Japanese text as many producers write it), text in knockout
// transparency groups. The words around the marks stay text and no part of
// the page becomes a picture; a drawn mark, not only a found one, leaves no
// character under it, or the redaction is refused and names the page.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

std::string reproducer(const std::string& name) {
  return std::string(FOLVANE_CORE_TESTS_DIR) + "/reproducers/" + name;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// pdftotext's words, each as it finds it on the page (not in its reading
// order, which a gap may change), lower case.
std::vector<std::string> words_of(const std::string& path) {
  const std::string html = lower(run_tool("pdftotext -bbox '" + path + "' - 2>/dev/null").output);
  std::vector<std::string> out;
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const std::size_t open = html.find('>', at) + 1;
    out.push_back(html.substr(open, html.find("</word>", open) - open));
  }
  return out;
}

// The images pdfimages lists.
std::size_t image_count(const std::string& path) {
  std::istringstream in(run_tool("pdfimages -list '" + path + "' 2>/dev/null").output);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) lines += !line.empty();
  return lines < 2 ? 0 : lines - 2;
}

// The words of `before` without `term` that `after` lacks (as many times as
// they are lacking).
std::vector<std::string> lost_words(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                    const std::string& term) {
  std::map<std::string, int> left;
  for (const std::string& w : after) ++left[w];
  std::vector<std::string> lost;
  for (const std::string& w : before) {
    if (w.find(term) != std::string::npos) continue;
    if (left[w]-- <= 0) lost.push_back(w);
  }
  return lost;
}

std::size_t occurrences(const std::vector<std::string>& words, const std::string& term) {
  std::size_t n = 0;
  for (const std::string& w : words) {
    for (std::size_t at = w.find(term); at != std::string::npos; at = w.find(term, at + 1)) ++n;
  }
  return n;
}

TEST(MarkedCharacters, EveryHitGoesTheOtherWordsStayTextAndNothingIsPictured) {
  const struct {
    const char* file;
    const char* term;  // lower case
  } cases[] = {
      // Invisible text (3 Tr, 93.75 Tz) in a TrueType font without glyf/loca.
      {"redact-zero-area-ocr-font.pdf", "selection"},
      // A Type0 font over an embedded Uni-Utf8-H CMap, text with word spacing.
      {"redact-pictured-embedded-cmap.pdf", "defghijklmno"},
      // Text in knockout groups, isolated and not, nested.
      {"redact-pictured-knockout.pdf", "knockout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string before = reproducer(c.file);
    const std::vector<std::string> words = words_of(before);
    ASSERT_GT(occurrences(words, c.term), 0u);
    const std::size_t images = image_count(before);

    const u32 doc = open_pdf(read_file(before));
    const List<PdfRedaction> marks = marks_for(doc, c.term);
    ASSERT_FALSE(marks.empty());
    const Reply done = redact(doc, marks);
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string after = saved_and_checked(doc, std::string("marked-") + c.file);

    const std::vector<std::string> kept = words_of(after);
    EXPECT_EQ(occurrences(kept, c.term), 0u) << c.term << " is still read";
    const std::vector<std::string> lost = lost_words(words, kept, c.term);
    EXPECT_TRUE(lost.empty()) << lost.size() << " other words lost, first " << (lost.empty() ? "" : lost.front());
    EXPECT_EQ(image_count(after), images) << "a part of the page became a picture";
  }
}

// Two lines of Japanese in HeiseiMin-W3, not embedded, under a predefined
// CMap, each with a few half-width Latin letters and digits (other CIDs,
// other widths than the kanji).
Bytes japanese_page(const std::string& cmap) {
  const std::string dir = scratch_path("japanese");
  run_tool("mkdir -p '" + dir + "'");
  const std::string script = dir + "/make.py", pdf = dir + "/" + cmap + ".pdf";
  std::ofstream(script) << R"PY(
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import CIDFont, UnicodeCIDFont
cmap = sys.argv[2]
lines = ["東京都の田中さん ABC 123 です", "大阪の山田さんは元気です"]
if cmap == "90ms-RKSJ-H":
    pdfmetrics.registerFont(CIDFont("HeiseiMin-W3", cmap))
    name, shown = "HeiseiMin-W3-" + cmap, [l.encode("cp932").decode("latin-1") for l in lines]
else:
    pdfmetrics.registerFont(UnicodeCIDFont("HeiseiMin-W3"))
    name, shown = "HeiseiMin-W3", lines
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.setFont(name, 14)
c.drawString(72, 700, shown[0])
c.drawString(72, 660, shown[1])
c.showPage()
c.save()
)PY";
  const ToolResult made = run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "' " + cmap);
  EXPECT_EQ(made.status, 0) << made.output;
  return read_file(pdf);
}

std::string text_of(const std::string& path) { return run_tool("pdftotext '" + path + "' - 2>/dev/null").output; }

TEST(MarkedCharacters, ADrawnMarkOverCompositeFontTextTakesItsCharactersOrIsRefused) {
  for (const char* cmap : {"90ms-RKSJ-H", "UniJIS-UCS2-H"}) {
    SCOPED_TRACE(cmap);
    const Bytes pdf = japanese_page(cmap);
    const std::string before = write_scratch(std::string("japanese-") + cmap + "-before.pdf", pdf);
    ASSERT_NE(text_of(before).find("田中"), std::string::npos);
    ASSERT_NE(text_of(before).find("元気です"), std::string::npos);

    const u32 doc = open_pdf(pdf);
    // Drawn by hand over the bodies of "田中さん" on the first line (14 pt
    // kanji, 14 pt wide, from x = 128 on the baseline at 700), not down to
    // the baseline.
    const Reply done = redact(doc, {a4_mark(129, 702, 183, 714)});
    const std::string after = saved_and_checked(doc, std::string("japanese-") + cmap + "-after.pdf");
    const std::string text = text_of(after);
    if (done.action != 0) {
      EXPECT_NE(done.text().find("pagina 1"), std::string::npos) << done.text();
      EXPECT_NE(text.find("田中"), std::string::npos) << "refused, yet the document changed";
      continue;
    }
    for (const char* gone : {"田", "中", "さん"}) {
      EXPECT_EQ(text.substr(0, text.find("大阪")).find(gone), std::string::npos)
          << gone << " is still read under the mark:\n" << text;
    }
    for (const char* kept : {"東京都の", "ABC", "123", "です", "大阪の山田さんは元気です"}) {
      EXPECT_NE(text.find(kept), std::string::npos) << kept << " went:\n" << text;
    }
    EXPECT_EQ(image_count(after), 0u) << "a part of the page became a picture";
  }
}

}  // namespace
}  // namespace folvane::test
