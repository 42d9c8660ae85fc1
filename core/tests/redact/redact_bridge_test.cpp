// Redaction through the bridge (id 39): the lock, page groups and their
// errors, what becomes of text, annotations and the document information.
#include <qpdf/QPDFObjectHandle.hh>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

using bridge::PdfMetadata;
using bridge::PdfTextItem;

// Helvetica 12: "Een twee drie" at (72, 700) and "Tweede pagina" on page 1;
// /Info with a title, an author and a subject; two notes, one touching the
// area below the first line only at its edge, one overlapping it.
Bytes two_page_letter() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
  resources.getKey("/Font").replaceKey("/F1", font);
  const auto add_page = [&](const std::string& text, bool notes) {
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream("BT /F1 12 Tf 72 700 Td (" + text + ") Tj ET"));
    if (notes) {
      page.replaceKey("/Annots", QPDFObjectHandle::parse(
                                     "[<< /Type /Annot /Subtype /Text /Rect [300 600 320 650] /Contents (rand) >> "
                                     "<< /Type /Annot /Subtype /Square /Rect [300 640 320 690] /Contents (over) >>]"));
    }
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  };
  add_page("Een twee drie", true);
  add_page("Tweede pagina", false);
  pdf.getTrailer().replaceKey(
      "/Info", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                   "<< /Title (Brief aan TWEE klanten) /Author (Piet) /Subject (Een kwestie) /Keywords (drie) >>")));
  return write_memory(pdf);
}

std::vector<std::string> item_texts(u32 doc, u32 page) {
  std::vector<std::string> out;
  for (const PdfTextItem& i : answer<List<PdfTextItem>>(call(kTextItems, doc, page))) out.push_back(i.text);
  return out;
}

PdfMetadata metadata(u32 doc) { return answer<PdfMetadata>(call(kGetMetadata, doc)); }

// The area of the word "twee": Helvetica 12 from x = 72 + width("Een ").
PdfRedaction twee_mark(u32 page = 0) { return a4_mark(97, 695, 123, 712, page); }

TEST(RedactBridge, LockComesBeforeTheEmptyListCheck) {
  const struct {
    PdfLock level;
    std::string error;
  } cases[] = {
      {PdfLock::signOnly, "PDF-fout: dit document is vergrendeld: je kunt alleen nog een handtekening zetten"},
      {PdfLock::sealed, "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd"},
  };
  for (const auto& c : cases) {
    const u32 doc = open_pdf(two_page_letter());
    core().call_sync(kRaiseLock, CoreHarness::args(doc, c.level));
    EXPECT_EQ(error_of(redact(doc, {})), c.error);
    EXPECT_EQ(error_of(redact(doc, {twee_mark()})), c.error);
    EXPECT_EQ(item_texts(doc, 0), (std::vector<std::string>{"Een twee drie"}));
  }
  const u32 open = open_pdf(two_page_letter());
  EXPECT_EQ(redact(open, {}).action, 0);
  EXPECT_EQ(metadata(open).title, Opt<Str>{Str("Brief aan TWEE klanten")}) << "nothing rebuilt for no marks";
}

TEST(RedactBridge, AFailingPageLeavesTheDocumentAsItWas) {
  start_engine();
  EXPECT_EQ(error_of(redact(999, {twee_mark()})), "onbekend document (999)");
  // Page 5 is missing: the open document keeps every word and its
  // information (a page failing later fails on the scratch copy alone).
  const u32 doc = open_pdf(two_page_letter());
  EXPECT_EQ(error_of(redact(doc, {twee_mark(0), a4_mark(10, 10, 20, 20, 5), twee_mark(1)})),
            "pagina 5 bestaat niet");
  EXPECT_EQ(item_texts(doc, 0), (std::vector<std::string>{"Een twee drie"}));
  EXPECT_EQ(item_texts(doc, 1), (std::vector<std::string>{"Tweede pagina"}));
  EXPECT_EQ(metadata(doc).title, Opt<Str>{Str("Brief aan TWEE klanten")});
  const std::string saved = write_scratch("unchanged.pdf", answer<Bytes>(call(kSaveBytes, doc)));
  EXPECT_NE(run_tool("pdftotext '" + saved + "' -").output.find("Een twee drie"), std::string::npos);
  // A retry finds the words again, so the information is filtered by them.
  ASSERT_EQ(redact(doc, {twee_mark(0)}).action, 0);
  EXPECT_EQ(item_texts(doc, 0), (std::vector<std::string>{"Een drie"}));
  EXPECT_EQ(metadata(doc).title, Opt<Str>{Str("Brief aan klanten")});
}

// A page tree that leads back to itself: the page is its own parent, or the
// pages node's parent is the page.
Bytes looping_tree(bool through_the_node) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  const Bytes letter = two_page_letter();
  pdf.processMemoryFile("letter", reinterpret_cast<const char*>(letter.data()), letter.size());
  QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
  if (through_the_node) {
    page.getKey("/Parent").replaceKey("/Parent", page);
  } else {
    page.replaceKey("/Parent", page);
  }
  return write_memory(pdf);
}

TEST(RedactBridge, ALoopingPageTreeIsRefusedWithoutHanging) {
  for (bool through_the_node : {false, true}) {
    const u32 doc = open_pdf(looping_tree(through_the_node));
    EXPECT_EQ(error_of(redact(doc, {twee_mark(0)})), "PDF-fout: geen geldig PDF-bestand, of het bestand is beschadigd")
        << through_the_node;
    // The engine goes on serving the document.
    EXPECT_EQ(item_texts(doc, 1), (std::vector<std::string>{"Tweede pagina"})) << through_the_node;
  }
}

TEST(RedactBridge, CoveredWordLeavesTheOthersAtTheirPlaces) {
  const u32 doc = open_pdf(two_page_letter());
  const Bytes before = answer<Bytes>(call(kSaveBytes, doc));
  ASSERT_EQ(redact(doc, {twee_mark()}).action, 0) << "";
  // The kept words stay in their one text object, the gap between them.
  EXPECT_EQ(item_texts(doc, 0), (std::vector<std::string>{"Een drie"}));
  const Bytes after = answer<Bytes>(call(kSaveBytes, doc));
  const std::string path = write_scratch("twee.pdf", after);
  const std::string text = run_tool("pdftotext -layout '" + path + "' -").output;
  EXPECT_EQ(text.find("twee"), std::string::npos) << text;
  // "drie" keeps its place: pdftotext's word boxes agree within 0.5 pt.
  const auto box_of = [](const Bytes& pdf, const std::string& word) {
    const std::string html = run_tool("pdftotext -bbox '" + write_scratch("box.pdf", pdf) + "' -").output;
    const auto at = html.find(">" + word + "<");
    const auto start = html.rfind("xMin=\"", at);
    return at == std::string::npos ? -1.0 : std::stod(html.substr(start + 6));
  };
  EXPECT_NEAR(box_of(after, "drie"), box_of(before, "drie"), 0.5);
  EXPECT_EQ(run_tool("qpdf --check '" + path + "'").status, 0);
}

TEST(RedactBridge, AnnotationsTouchingOnlyAnEdgeStay) {
  const u32 doc = open_pdf(two_page_letter());
  // The area's bottom edge at y = 650, where the first note ends; the
  // second note reaches into it.
  ASSERT_EQ(redact(doc, {a4_mark(250, 650, 400, 690)}).action, 0);
  const Bytes after = answer<Bytes>(call(kSaveBytes, doc));
  QPDF pdf;
  pdf.processMemoryFile("after", reinterpret_cast<const char*>(after.data()), after.size());
  auto annots = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  ASSERT_EQ(annots.getArrayNItems(), 1);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Contents").getUTF8Value(), "rand");
}

TEST(RedactBridge, RebuildTakesTheWordsOutOfTheInformation) {
  const struct {
    const char* what;
    PdfRedaction mark;
    Opt<Str> title, subject, keywords;
  } cases[] = {
      {"a word of four letters, any case", twee_mark(), Str("Brief aan klanten"), Str("Een kwestie"), Str("drie")},
      {"a word of three letters", a4_mark(70, 695, 94, 712), Str("Brief aan TWEE klanten"), Str("kwestie"),
       Str("drie")},
      {"a word of two letters", a4_mark(70, 695, 82, 712), Str("Brief aan TWEE klanten"), Str("Een kwestie"),
       Str("drie")},
  };
  for (const auto& c : cases) {
    const u32 doc = open_pdf(two_page_letter());
    ASSERT_EQ(redact(doc, {c.mark}).action, 0) << c.what;
    const PdfMetadata m = metadata(doc);
    EXPECT_EQ(m.title, c.title) << c.what;
    EXPECT_EQ(m.subject, c.subject) << c.what;
    EXPECT_EQ(m.keywords, c.keywords) << c.what;
    EXPECT_EQ(m.author, Opt<Str>{Str("Piet")}) << c.what;
    const std::string info = run_tool("pdfinfo '" + write_scratch("info.pdf", answer<Bytes>(call(kSaveBytes, doc))) + "'").output;
    EXPECT_EQ(pdfinfo_field(info, "Title"), c.title ? std::string(*c.title) : std::string()) << c.what;
    EXPECT_EQ(pdfinfo_field(info, "Author"), "Piet") << c.what;
  }
}

}  // namespace
}  // namespace folvane::test
