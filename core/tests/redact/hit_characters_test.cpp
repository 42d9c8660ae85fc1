// Marks made from search hits take the characters of their hits, also
// where a character's box is empty (a TrueType font whose program holds no
// outlines, a page whose media box is empty): the word goes, or the
// redaction fails and names the page; it is never done with the word still
// there. And every copy of a word the find sees goes with it: a line shown
// twice over itself (bold faked by a second print a little to the right)
// loses both prints.
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <set>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

// DejaVu Sans without its 'glyf' table: every glyph is empty, nothing
// of the word is drawn or has ink.
std::string font_without_outlines() {
  const Bytes ttf = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::string font(ttf.begin(), ttf.end());
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(font[at]) << 8 | static_cast<unsigned char>(font[at + 1]));
  };
  const unsigned tables = u16(4);
  std::string directory;
  unsigned kept = 0;
  for (unsigned t = 0; t < tables; ++t) {
    const std::string record = font.substr(12 + 16 * t, 16);
    if (record.compare(0, 4, "glyf") == 0) continue;
    directory += record;
    ++kept;
  }
  font[4] = static_cast<char>(kept >> 8);
  font[5] = static_cast<char>(kept & 0xff);
  // The records left move up; the freed room is zeros. The tables stay where they were.
  font.replace(12, 16 * tables, directory + std::string(16 * (tables - kept), '\0'));
  return font;
}

constexpr const char* kHelvetica =
    "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// "Meneer Jansen woont hier" in DejaVu Sans without outlines (widths of 600
// units), with a line in Helvetica below it.
Bytes outline_free_font_page() {
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += " 600";
  return one_page(std::string("<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << ") + kHelvetica +
                      " /F2 << /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126"
                      " /Widths [" + widths + "] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor"
                      " /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0"
                      " /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 >> >> >> >> >>",
                  "BT /F2 14 Tf 72 700 Td (Meneer Jansen woont hier) Tj ET\n"
                  "BT /F1 14 Tf 72 670 Td (Deze regel blijft staan) Tj ET\n",
                  font_without_outlines());
}

// The same lines in Helvetica on a page whose media box is empty.
Bytes empty_media_box_page() {
  return one_page(std::string("<< /Type /Page /MediaBox [0 0 0 0] /Resources << /Font << ") + kHelvetica + " >> >> >>",
                  "BT /F1 14 Tf 72 700 Td (Meneer Jansen woont hier) Tj ET\n"
                  "BT /F1 14 Tf 72 670 Td (Deze regel blijft staan) Tj ET\n");
}

// Whether any object of the file, decoded, or its text holds the word.
bool holds(const std::string& path, const std::string& word) {
  if (run_tool("pdftotext '" + path + "' - 2>/dev/null").output.find(word) != std::string::npos) return true;
  for (const std::string& object : decoded_objects(path)) {
    if (object.find(word) != std::string::npos) return true;
  }
  return false;
}

TEST(HitCharacters, AHitWithEmptyCharacterBoxesGoesOrTheRedactionFails) {
  const struct {
    const char* name;
    Bytes pdf;
  } cases[] = {
      {"font-without-outlines", outline_free_font_page()},
      {"empty-media-box", empty_media_box_page()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(holds(write_scratch(std::string(c.name) + "-before.pdf", c.pdf), "Jansen"));
    const u32 doc = open_pdf(c.pdf);
    const List<PdfRedaction> marks = marks_for(doc, "Jansen");
    ASSERT_FALSE(marks.empty()) << "the find sees the word";
    const Reply done = redact(doc, marks);
    const std::string after = saved_and_checked(doc, std::string(c.name) + "-after.pdf");
    if (done.action != 0) {
      // Failed: it says which page, and the document is as it was.
      EXPECT_NE(done.text().find("pagina 1"), std::string::npos) << done.text();
      EXPECT_TRUE(holds(after, "Jansen"));
      continue;
    }
    EXPECT_FALSE(holds(after, "Jansen")) << "redaction reported done with the word still on the page";
    EXPECT_NE(run_tool("pdftotext '" + after + "' - 2>/dev/null").output.find("Deze regel blijft staan"),
              std::string::npos);
  }
}

// Five lines in Courier (600 units a glyph), each shown twice as producers
// fake bold: the first two glyph by glyph, the second print of each glyph
// pulled back to 0.28 pt or 1.2 pt right of the first; the other three line
// by line, the second print 0.4, 1 or 1.3 pt to the right.
Bytes doubled_lines_page() {
  std::string content;
  const double by_glyph[] = {0.28, 1.2}, by_line[] = {0.4, 1.0, 1.3};
  for (int line = 0; line < 5; ++line) {
    const std::string text = "De gast van regel " + std::to_string(line + 1) + " blijft";
    const std::string y = std::to_string(700 - 30 * line);
    if (line < 2) {
      std::string shown;
      const std::string back = std::to_string(600 - by_glyph[line] / 14 * 1000);
      for (char c : text) shown += std::string("(") + c + ") " + back + " (" + c + ") ";
      content += "BT /F1 14 Tf 72 " + y + " Td [" + shown + "] TJ ET\n";
    } else {
      content += "BT /F1 14 Tf 72 " + y + " Td (" + text + ") Tj ET\n";
      content += "BT /F1 14 Tf " + std::to_string(72 + by_line[line - 2]) + " " + y + " Td (" + text + ") Tj ET\n";
    }
  }
  return one_page("<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1"
                  " /BaseFont /Courier /Encoding /WinAnsiEncoding >> >> >> >>",
                  content);
}

std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(HitCharacters, EveryPrintOfALineShownTwiceGoes) {
  const Bytes pdf = doubled_lines_page();
  const std::string before = write_scratch("doubled-before.pdf", pdf);
  ASSERT_EQ(count_of(run_tool("pdftotext '" + before + "' -").output, "gast"), 5u);
  const u32 doc = open_pdf(pdf);
  const List<PdfRedaction> marks = marks_for(doc, "gast", true);
  std::set<float> lines;
  for (const PdfRedaction& m : marks) lines.insert(m.rect.y);
  EXPECT_EQ(lines.size(), 5u) << "the find sees the word on every line";
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string after = saved_and_checked(doc, "doubled-after.pdf");
  const std::string text = run_tool("pdftotext '" + after + "' -").output;
  EXPECT_EQ(count_of(text, "gast"), 0u) << text;
  for (const std::string& object : decoded_objects(after)) {
    EXPECT_EQ(object.find("gast"), std::string::npos) << object.substr(0, 400);
  }
  EXPECT_EQ(count_of(text, "blijft"), 5u) << text;
  EXPECT_EQ(count_of(text, "regel"), 5u) << text;
}

}  // namespace
}  // namespace folvane::test
