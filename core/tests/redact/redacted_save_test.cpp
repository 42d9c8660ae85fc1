// What a save writes after a redaction: the streams the redaction did not
// touch as the file held them (not decoded and compressed anew), the cut
// page's content compressed, the words gone; and what the user changed
// after the redaction (a note, another redaction) is in the file too.
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

// Three pages by reportlab, their content streams written without a
// filter: "Jansen" on the first page only.
const std::string& three_pages() {
  static const std::string path = [] {
    const std::string out = scratch_path("drie-paginas.pdf");
    const ToolResult made = run_tool(
        "/usr/bin/python3 -c \""
        "import sys\n"
        "from reportlab.pdfgen import canvas\n"
        "c = canvas.Canvas(sys.argv[1], pagesize=(595, 842), pageCompression=0)\n"
        "for p in range(3):\n"
        "    for line in range(20):\n"
        "        who = 'Jansen' if p == 0 and line == 3 else 'een klant'\n"
        "        c.drawString(72, 760 - 14 * line, 'Regel %d op blad %d noemt %s en betaalt' % (line + 1, p + 1, who))\n"
        "    c.showPage()\n"
        "c.save()\n"
        "\" '" + out + "'");
    EXPECT_EQ(made.status, 0) << made.output;
    return out;
  }();
  return path;
}

// Each page's content stream: its /Filter as written and its bytes as the
// file holds them.
std::vector<std::pair<std::string, std::string>> raw_contents(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<std::pair<std::string, std::string>> out;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    if (!contents.isStream()) {
      out.emplace_back("(geen stroom)", "");
      continue;
    }
    const auto raw = contents.getRawStreamData();
    out.emplace_back(contents.getDict().getKey("/Filter").unparse(),
                     std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
  }
  return out;
}

// The subtypes of the page's annotations.
std::vector<std::string> annotation_subtypes(const std::string& path, std::size_t page) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<std::string> out;
  QPDFObjectHandle annots = QPDFPageDocumentHelper(pdf).getAllPages().at(page).getObjectHandle().getKey("/Annots");
  if (!annots.isArray()) return out;
  for (QPDFObjectHandle a : annots.aitems()) out.push_back(a.getKey("/Subtype").unparse());
  return out;
}

TEST(RedactedSave, UntouchedStreamsStayAsTheFileHeldThemAndLaterChangesAreSaved) {
  start_engine();
  const Bytes source = read_file(three_pages());
  const auto before = raw_contents(three_pages());
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(before[1].first, "null");
  const struct {
    const char* what;
    bool note;            // a note added on page 2 after the redaction
    bool second_redaction;  // "betaalt" redacted after "Jansen"
  } cases[] = {
      {"saved right after the redaction", false, false},
      {"a note added after the redaction", true, false},
      {"a second redaction after the first", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 doc = open_pdf(source);
    const List<PdfRedaction> marks = marks_for(doc, "Jansen", true);
    ASSERT_EQ(marks.size(), 1u);
    const Reply redacted = redact(doc, marks);
    ASSERT_EQ(redacted.action, 0) << redacted.text();
    if (c.note) {
      const Reply added = call(7, doc, u32{1}, 0.5f, 0.5f, Str("Nagekeken"), Opt<Str>{});
      ASSERT_EQ(added.action, 0) << added.text();
    }
    if (c.second_redaction) {
      const Reply again = redact(doc, marks_for(doc, "betaalt", true));
      ASSERT_EQ(again.action, 0) << again.text();
    }
    const std::string path = saved_and_checked(doc, "na-redactie.pdf");
    const std::string text = run_tool("pdftotext '" + path + "' -").output;
    EXPECT_EQ(text.find("Jansen"), std::string::npos);
    EXPECT_NE(text.find("Regel 4 op blad 1 noemt"), std::string::npos);
    EXPECT_NE(text.find("Regel 20 op blad 3 noemt een klant"), std::string::npos);
    EXPECT_EQ(text.find("betaalt") == std::string::npos, c.second_redaction);
    const auto after = raw_contents(path);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].first, "/FlateDecode") << "the cut page's new content is compressed";
    // After a note PDFium writes the document (compressing every stream
    // without a filter); the second redaction cuts every page.
    if (!c.note && !c.second_redaction) {
      for (std::size_t p = 1; p < 3; ++p) {
        EXPECT_EQ(after[p].first, before[p].first) << "page " << p + 1;
        EXPECT_TRUE(after[p].second == before[p].second) << "page " << p + 1 << "'s stream was written anew";
      }
    }
    EXPECT_EQ(annotation_subtypes(path, 1), c.note ? std::vector<std::string>{"/Text"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace folvane::test
