// A rewritten line keeps the gaps between its words as the page had them.
// Its text holds a space wherever the glyphs' positions leave a word break
// (groff sets a sentence's gap and one-letter words apart by character
// spacing); a typewriter face keeps its cell; a justified line keeps its
// own gap and ends where it ended. pdftotext reads the page as before but
// for the edited words, and every other show operator stays byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "textedit/page_readings.h"
#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

// Justified lines from reportlab: each line's gaps widened with Tw.
constexpr const char* kJustified = R"PY(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
t = c.beginText(72, 700)
t.setFont("Times-Roman", 11)
for line, space in (("Een regel die over de hele breedte is uitgevuld", 6.5),
                    ("met ruimte tussen alle woorden van de regel", 11.75),
                    ("en een laatste regel", 0)):
    t.setWordSpace(space)
    t.textLine(line)
c.drawText(t)
c.showPage()
c.save()
)PY";

// Debian's manuals, groff's qpdf man page through ps2pdf and the justified
// reportlab page, made once per process.
const std::map<std::string, Bytes>& documents() {
  static const std::map<std::string, Bytes> made = [] {
    const std::string dir = scratch_path("word-gaps");
    run_tool("mkdir -p '" + dir + "'");
    std::map<std::string, Bytes> out = manual_pdfs(dir);
    const std::string script = dir + "/justified.py";
    std::ofstream(script) << kJustified;
    const ToolResult produced = run_tool("/usr/bin/python3 '" + script + "' '" + dir + "/justified.pdf' 2>&1");
    EXPECT_EQ(produced.status, 0) << produced.output;
    out["justified"] = read_file(dir + "/justified.pdf");
    return out;
  }();
  return made;
}

// pdftotext's words of the page with their boxes.
std::vector<WordBox> page_words(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1);
  return word_boxes_in(tool_on("pdftotext -f " + n + " -l " + n + " -bbox {} -", pdf));
}

// pdftotext's words on the line of the page's word `marker`, left to right.
std::vector<WordBox> line_words(const Bytes& pdf, u32 page, const std::string& marker) {
  const std::vector<WordBox> all = page_words(pdf, page);
  const auto found = std::find_if(all.begin(), all.end(), [&](const WordBox& w) { return w.word == marker; });
  std::vector<WordBox> out;
  if (found == all.end()) return out;
  for (const WordBox& w : all) {
    if (std::fabs(w.y0 - found->y0) < 1) out.push_back(w);
  }
  std::sort(out.begin(), out.end(), [](const WordBox& a, const WordBox& b) { return a.x0 < b.x0; });
  return out;
}

enum class Edit { block, object };

TEST(WordGaps, ARewrittenLineKeepsTheGapsThePageHadBetweenItsWords) {
  const struct {
    const char* document;
    u32 page;
    Edit edit;
    const char* was;     // words of one line as pdftotext reads them
    const char* is;      // what the edit makes of them
    const char* marker;  // a word of that line the edit leaves
    bool same_width;     // the edit keeps the line's glyphs: it ends where it ended
    double cell;         // a typewriter face's cell: every word starts on it
    const char* replacement = nullptr;  // the family given for what the own font cannot show
  } cases[] = {
      // "many options": the "o" set apart from "y" by character spacing; a
      // block edit of the line wrote "manyoptions".
      {"ps2pdf", 0, Edit::block, "inspecting or checking", "checking or inspecting", "encryption,", false, 0},
      // "to con" + "vert": the piece lost its line's word spacing (Tw) and
      // left a gap before the next one ("con vert").
      {"ps2pdf", 0, Edit::object, "The qpdf program", "The program qpdf", "equivalent", true, 0},
      // pdfTeX's CMTT10 code line: a cell between words, not a third of
      // the size.
      {"nettle", 8, Edit::block, "display_hex(unsigned length,", "display_hex(unsigned size,", "uint8_t", false,
       5.7272},
      // A justified CMR10 line, its gaps narrowed by TeX: it stays within
      // its margin (it ran 7 pt past it).
      {"nettle", 8, Edit::block, "A simple example program", "A example simple program", "SHA1", true, 0},
      // reportlab's Tw: the line's own wide gap.
      {"justified", 0, Edit::block, "ruimte tussen alle", "tussen ruimte alle", "woorden", true, 0},
      // A justified line with a euro sign, set in Courier, which is wider
      // than CMR10: measured in Courier, it is wrapped within the margin.
      {"nettle", 10, Edit::block, "installed as dynamic", "installed as \u20ac dynamic", "involved", false, 0,
       "courier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.document) + ": " + c.is);
    const Bytes before = documents().at(c.document);
    const u32 doc = open_pdf(before);
    std::string old_line;  // the text of what is rewritten, as the page reads it
    if (c.edit == Edit::block) {
      std::optional<PdfTextBlock> block;
      List<Str> lines;
      for (const PdfTextBlock& b : blocks(doc, c.page)) {
        for (const Str& l : b.lines) {
          if (std::string(l).find(c.was) != std::string::npos && !block) block = b;
        }
      }
      ASSERT_TRUE(block);
      lines = block->lines;
      for (Str& l : lines) {
        std::string text = l;
        const std::size_t at = text.find(c.was);
        if (at == std::string::npos) continue;
        old_line = text;
        l = Str(text.replace(at, std::strlen(c.was), c.is));
      }
      std::string joined;
      for (const Str& l : lines) joined += (joined.empty() ? "" : "\n") + std::string(l);
      const Reply reply = edit_block(doc, c.page, block->objects, joined,
                                     c.replacement ? builtin(c.replacement) : kNoFallback, lines.size() > 1);
      ASSERT_EQ(reply.action, 0) << reply.text();
    } else {
      std::optional<PdfTextItem> item;
      for (const PdfTextItem& i : items(doc, c.page)) {
        if (std::string(i.text).find(c.was) != std::string::npos) item = i;
      }
      ASSERT_TRUE(item);
      std::string text = item->text;
      old_line = text;
      text.replace(text.find(c.was), std::strlen(c.was), c.is);
      const Reply reply = edit_object(doc, c.page, item->index, text);
      ASSERT_EQ(reply.action, 0) << reply.text();
    }
    const Bytes after = saved_bytes(doc);
    EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("checked.pdf", after) + "' >/dev/null 2>&1").status, 0);

    // The page reads as it read, but for the edited words: no gap lost or
    // gained (a line set in a wider font wraps anew: its words stay).
    std::string expected = page_text(before, c.page);
    const std::size_t at = expected.find(c.was);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, std::strlen(c.was), c.is);
    if (c.replacement) {
      EXPECT_EQ(words_of(page_text(after, c.page)), words_of(expected));
      // No word passes the right edge of the page's text.
      const auto right = [](const std::vector<WordBox>& words) {
        double x = 0;
        for (const WordBox& w : words) x = std::max(x, w.x1);
        return x;
      };
      EXPECT_LE(right(page_words(after, c.page)), right(page_words(before, c.page)) + 0.5);
      continue;
    }
    EXPECT_EQ(page_text(after, c.page), expected);

    // Only the rewritten line's operators went, one new one came.
    const std::vector<Shown> was = show_operators(before, c.page), is = show_operators(after, c.page);
    EXPECT_EQ(letters(only_in(was, is).bytes), letters(old_line));
    EXPECT_EQ(only_in(is, was).showing, 1u);

    // The line ends within its old right edge (where it ended, when its
    // glyphs stayed); a typewriter line's words start on its cells.
    const std::vector<WordBox> old_words = line_words(before, c.page, c.marker);
    const std::vector<WordBox> new_words = line_words(after, c.page, c.marker);
    ASSERT_FALSE(old_words.empty());
    ASSERT_FALSE(new_words.empty());
    EXPECT_LE(new_words.back().x1, old_words.back().x1 + 0.5);
    if (c.same_width) EXPECT_NEAR(new_words.back().x1, old_words.back().x1, 0.5);
    EXPECT_NEAR(new_words.front().x0, old_words.front().x0, 0.3);
    if (c.cell > 0) {
      for (const WordBox& w : new_words) {
        const double cells = (w.x0 - new_words.front().x0) / c.cell;
        EXPECT_NEAR(cells, std::round(cells), 0.02) << w.word;
      }
    }
  }
}

}  // namespace
}  // namespace folvane::test
