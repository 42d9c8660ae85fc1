// Text, ink and images put on pages other producers wrote (a reportlab page,
// a man page through groff and ps2pdf, a pdfTeX manual): the page keeps
// every operator it had, byte for byte and in order, the new objects come
// after them, the file passes qpdf's check and the new text reads back.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "edit/edit_fixtures.h"
#include "fixtures/debian_manuals.h"
#include "fixtures/tool_run.h"

namespace folvane::test {
namespace {

// A reportlab page: text in Helvetica with a word gap of its own, a filled
// box over part of a line, and CMYK text.
Bytes reportlab_page() {
  const std::string script = scratch_path("page.py"), pdf = scratch_path("reportlab.pdf");
  write_scratch("page.py", to_bytes(R"(import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(612, 792))
t = c.beginText(72, 700)
t.setFont("Helvetica", 12)
t.setWordSpace(2)
t.textLine("Een regel tekst van reportlab")
t.textLine("met een tweede regel eronder")
c.drawText(t)
c.setFillColorRGB(0.2, 0.3, 0.9)
c.rect(150, 680, 60, 30, fill=1, stroke=0)
c.setFillColorCMYK(0, 1, 1, 0)
c.drawString(72, 600, "Rood in CMYK")
c.save()
)"));
  const ToolResult r = run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  return read_file(pdf);
}

// The page's content streams, decoded and joined, a line break after each.
std::string page_content(const Bytes& pdf, u32 page) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("page", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  std::string content;
  for (QPDFObjectHandle s : QPDFPageDocumentHelper(q).getAllPages().at(page).getPageContents()) {
    const auto data = s.getStreamData(qpdf_dl_generalized);
    content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    content += "\n";
  }
  return content;
}

// The text without white space.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
  }
  return out;
}

std::string page_text(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1);
  return tool_output("pdftotext -f " + n + " -l " + n + " {} -", pdf).value_or("");
}

// The base font names pdffonts lists for the page, each as often as the
// page names a font object of that name.
std::multiset<std::string> page_fonts(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1);
  std::istringstream lines(tool_output("pdffonts -f " + n + " -l " + n + " {}", pdf).value_or(""));
  std::multiset<std::string> out;
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(lines, line);) ++skip;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    if (words >> name) out.insert(name);
  }
  return out;
}

inline constexpr int kTextItems = 61;

// One line of 14 pt text near the top of the page, above what the
// producers draw there.
TextCall top_line(u32 doc, u32 page, const char* line) {
  TextCall call;
  call.doc = doc;
  call.page = page;
  call.x = 0.2f;
  call.y = 0.02f;
  call.lines = {line};
  call.size = 14;
  return call;
}

struct Producer {
  const char* name;
  Bytes pdf;
  u32 page;
  std::string font;  // the font of the page's running text, by the end of its base font name
};

struct Addition {
  const char* what;
  std::function<Reply(u32 doc, u32 page, const std::string& font)> add;
  const char* text;  // the words it adds, or none
  bool own_font;     // the text is set in the page's own font
};

TEST(AppendedObjects, ThePageKeepsEveryOperatorItHadAndTheNewOnesFollow) {
  const auto manuals = manual_pdfs(scratch_dir());
  std::vector<Producer> producers{{"reportlab", reportlab_page(), 0, "Helvetica"},
                                  {"ps2pdf", manuals.at("ps2pdf"), 0, "Times-Roman"},
                                  {"nettle", manuals.at("nettle"), 10, "CMR10"}};
  // The base font name as the page's text items give it to the editor.
  for (Producer& p : producers) {
    const u32 doc = open_document(p.pdf);
    const Reply listed = core().call_async(kTextItems, CoreHarness::args(doc, p.page));
    ASSERT_EQ(listed.action, 0) << listed.text();
    for (const bridge::PdfTextItem& item : listed.value<List<bridge::PdfTextItem>>()) {
      if (std::string(item.baseFont).ends_with(p.font)) p.font = item.baseFont;
    }
  }
  Bytes red;
  for (int i = 0; i < 8 * 8; ++i) red.insert(red.end(), {255, 0, 0, 255});
  const std::vector<Addition> additions{
      {"text in a standard font",
       [](u32 doc, u32 page, const std::string&) {
         TextCall call = top_line(doc, page, "Toegevoegd hier");
         call.underline = true;
         call.color = 0xC0106020u;
         return call.send();
       },
       "Toegevoegd hier", false},
      {"text in an installed family, embedded",
       [](u32 doc, u32 page, const std::string&) { return top_line(doc, page, "Zürich Ωmega").send(); },
       "Zürich Ωmega", false},
      {"text in the page's own font",
       [](u32 doc, u32 page, const std::string& font) {
         TextCall call = top_line(doc, page, "Toegevoegd");
         call.doc_font = Str(font);
         return call.send();
       },
       "Toegevoegd", true},
      {"ink",
       [](u32 doc, u32 page, const std::string&) {
         return add_ink(doc, page, PdfNormRect{0.2f, 0.01f, 0.3f, 0.02f},
                        {PdfInkStroke{{0, 0.5f, 1, 0.5f}}, PdfInkStroke{{0, 0, 0.5f, 1, 1, 0}}}, 0xFF0000FFu, 0.02f);
       },
       nullptr, false},
      {"an image",
       [&red](u32 doc, u32 page, const std::string&) {
         return add_image(doc, page, red, 8, 8, PdfNormRect{0.2f, 0.01f, 0.02f, 0.02f});
       },
       nullptr, false},
  };
  for (const Producer& p : producers) {
    const std::string before = page_content(p.pdf, p.page);
    const std::string text_before = page_text(p.pdf, p.page);
    ASSERT_FALSE(before.empty()) << p.name;
    for (const Addition& a : additions) {
      SCOPED_TRACE(std::string(p.name) + ": " + a.what);
      const u32 doc = open_document(p.pdf);
      const Reply reply = a.add(doc, p.page, p.font);
      expect_ok(reply, a.what);
      if (reply.action != 0) continue;
      const Bytes after = saved(doc);
      EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("checked.pdf", after) + "' >/dev/null 2>&1").status, 0);

      // What the page drew stands as it stood, the new objects after it.
      const std::string now = page_content(after, p.page);
      const std::size_t at = now.find(before);
      EXPECT_NE(at, std::string::npos);
      EXPECT_GT(now.size(), before.size());
      if (at != std::string::npos) {
        EXPECT_EQ(now.substr(0, at).find_first_not_of(" \r\nq"), std::string::npos)
            << "before the page's own operators: " << now.substr(0, at);
      }

      // The page reads as before, with the new words among its words.
      std::string read = squeezed(page_text(after, p.page));
      if (a.text) {
        const std::size_t found = read.find(squeezed(a.text));
        EXPECT_NE(found, std::string::npos) << read;
        if (found != std::string::npos) read.erase(found, squeezed(a.text).size());
      }
      EXPECT_EQ(read, squeezed(text_before));
      // The page's own font is named again, not copied in.
      if (a.own_font) EXPECT_EQ(page_fonts(after, p.page), page_fonts(p.pdf, p.page));
    }
  }
}

}  // namespace
}  // namespace folvane::test
