// A word in vertical writing wherever the page sets it: in its own content,
// in a form it draws (nested too), or in a font set through the graphics
// state (gs with an ExtGState /Font). The find for redaction and the search
// panel list it where it stands, the redaction of its hits takes it from
// the page, and a term of it leaves the title and the outline, as a word
// PDFium lists would.
#include <array>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "fixtures/vertical_fonts.h"
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

using bridge::PdfSearchHit;

// How the page sets its two columns "秘密文書" (down from (300, 700)) and
// "東京都" (down from (350, 700)), 20 pt, under the predefined
// UniJIS-UCS2-V, which PDFium lists no characters of.
enum class Place { content, form, nested_form, looping_form, state_font };

constexpr const char* kSecret = "<79D85BC6658766F8>";  // UTF-16BE
constexpr const char* kTokyo = "<67714EAC90FD>";

// An A4 page with the columns set by `place`, "Inleiding" across it at
// (50, 300) under UniJIS-UCS2-H, and the word "秘密文書" in the title and
// in the first of two outline items.
Bytes vertical_document(Place place) {
  QPDF pdf;
  pdf.emptyPDF();
  const QPDFObjectHandle cid_font = heisei_min_cid_font(pdf);
  const QPDFObjectHandle vertical = predefined_cmap_font(pdf, cid_font, "UniJIS-UCS2-V");
  QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << >> /XObject << >> /ExtGState << >> >> >>"));
  QPDFObjectHandle resources = page.getKey("/Resources");
  resources.getKey("/Font").replaceKey("/H", predefined_cmap_font(pdf, cid_font, "UniJIS-UCS2-H"));
  const std::string across = "BT /H 20 Tf 50 300 Td <0049006E006C0065006900640069006E0067> Tj ET\n";
  // The columns at (x, y) and (x + 50, y) in the font named `font`.
  const auto columns = [](const std::string& font, int x, int y) {
    const std::string at = font.empty() ? "BT " : "BT " + font + " 20 Tf ";
    return at + std::to_string(x) + " " + std::to_string(y) + " Td " + kSecret + " Tj ET\n" + at +
           std::to_string(x + 50) + " " + std::to_string(y) + " Td " + kTokyo + " Tj ET\n";
  };
  // A form whose own resources name the font /W, with a matrix.
  const auto form = [&](const std::string& content, const char* matrix) {
    QPDFObjectHandle f = QPDFObjectHandle::newStream(&pdf, content);
    f.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    f.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    f.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[-1000 -1000 2000 2000]"));
    f.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse(matrix));
    f.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>"));
    f.getDict().getKey("/Resources").getKey("/Font").replaceKey("/W", vertical);
    return f;
  };
  std::string content;
  switch (place) {
    case Place::content:
      resources.getKey("/Font").replaceKey("/V", vertical);
      content = columns("/V", 300, 700);
      break;
    case Place::form:
      // 180 + 20 + 100 = 300, 750 - 50 = 700.
      resources.getKey("/XObject").replaceKey("/X1", form(columns("/W", 180, 750), "[1 0 0 1 20 0]"));
      content = "q 1 0 0 1 100 -50 cm /X1 Do Q\n";
      break;
    case Place::nested_form: {
      // Scaled by 2 and back by the inner form's half: 2 (75 + 50) + 50 = 300,
      // 2 (350 + 25) - 50 = 700.
      QPDFObjectHandle inner = form("q 0.5 0 0 0.5 0 0 cm " + columns("/W", 150, 700) + "Q\n", "[1 0 0 1 50 25]");
      QPDFObjectHandle outer = form("/X2 Do\n", "[2 0 0 2 0 0]");
      outer.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/X2", inner);
      resources.getKey("/XObject").replaceKey("/X1", outer);
      content = "q 1 0 0 1 50 -50 cm /X1 Do Q\n";
      break;
    }
    case Place::looping_form: {
      // A form that draws itself again where it stands: read once. (Its
      // redaction goes through PDFium's objects: the cut does not follow a
      // form into itself.)
      QPDFObjectHandle looping = form(columns("/W", 300, 700) + "/X1 Do\n", "[1 0 0 1 0 0]");
      looping.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/X1", looping);
      resources.getKey("/XObject").replaceKey("/X1", looping);
      content = "/X1 Do\n";
      break;
    }
    case Place::state_font: {
      QPDFObjectHandle state = QPDFObjectHandle::parse("<< /Type /ExtGState >>");
      state.replaceKey("/Font", QPDFObjectHandle::newArray({vertical, QPDFObjectHandle::newReal(20, 0)}));
      resources.getKey("/ExtGState").replaceKey("/G1", state);
      content = "q /G1 gs\n" + columns("", 300, 700) + "Q\n";
      break;
    }
  }
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content + across));
  QPDFPageDocumentHelper(pdf).addPage(page, false);

  QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Verslag 秘密文書 2026"));
  pdf.getTrailer().replaceKey("/Info", info);
  QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 2 >>"));
  QPDFObjectHandle first = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  QPDFObjectHandle second = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  const QPDFObjectHandle target = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
  for (auto [item, title] : {std::pair{first, "Over 秘密文書"}, std::pair{second, "Inleiding"}}) {
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    item.replaceKey("/Parent", outlines);
    item.replaceKey("/Dest", QPDFObjectHandle::newArray({target, QPDFObjectHandle::newName("/Fit")}));
  }
  first.replaceKey("/Next", second);
  second.replaceKey("/Prev", first);
  outlines.replaceKey("/First", first);
  outlines.replaceKey("/Last", second);
  pdf.getRoot().replaceKey("/Outlines", outlines);
  return fixture_detail::write_memory(pdf);
}

// What pdftotext reads, without white space (a vertical column comes out a
// letter a line).
std::string text_without_spaces(const std::string& path) {
  std::string out;
  for (char c : run_tool("(pdftotext '" + path + "' - 2>/dev/null)").output) {
    if (c != ' ' && c != '\n' && c != '\f' && c != '\r') out += c;
  }
  return out;
}

// The title and the outline items' titles of a saved file, joined by "|".
std::string catalog_strings(const std::string& path) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(path.c_str());
  std::string out = pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value();
  for (QPDFObjectHandle item = pdf.getRoot().getKey("/Outlines").getKey("/First"); item.isDictionary();
       item = item.getKey("/Next")) {
    out += "|" + item.getKey("/Title").getUTF8Value();
  }
  return out;
}

// A rectangle of the A4 page in points: left, bottom, right, top.
std::array<float, 4> in_points(const PdfNormRect& r) {
  return {r.x * 595, (1 - r.y - r.h) * 842, (r.x + r.w) * 595, (1 - r.y) * 842};
}

// The column of "秘密文書": four glyphs 20 pt apart down from 700, each
// 1 em wide about x 300 and reaching 0.88 em and the descent below its
// place.
constexpr std::array<float, 4> kSecretRoom = {288, 615, 312, 700};

bool within(const PdfNormRect& r, const std::array<float, 4>& room) {
  const auto at = in_points(r);
  return at[0] >= room[0] && at[1] >= room[1] && at[2] <= room[2] && at[3] <= room[3] && at[0] < at[2] &&
         at[1] < at[3];
}

TEST(VerticalPlaces, TheWordIsFoundWhereverThePageSetsItAndItsRedactionTakesIt) {
  const struct {
    const char* name;
    Place place;
  } cases[] = {
      {"in the page's content", Place::content},
      {"in a form the page draws", Place::form},
      {"in a form drawn by a form", Place::nested_form},
      {"in a font set through the graphics state", Place::state_font},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes pdf = vertical_document(c.place);
    const std::string before = write_scratch("vertical-places-before.pdf", pdf);
    ASSERT_EQ(run_tool("qpdf --check '" + before + "'").status, 0);
    // The fixture shows both columns and the line across to other readers.
    ASSERT_NE(text_without_spaces(before).find("秘密文書"), std::string::npos) << text_without_spaces(before);
    ASSERT_NE(text_without_spaces(before).find("東京都"), std::string::npos) << text_without_spaces(before);
    ASSERT_NE(text_without_spaces(before).find("Inleiding"), std::string::npos) << text_without_spaces(before);

    const u32 doc = open_pdf(pdf);
    const List<PdfRedaction> marks = marks_for(doc, "秘密文書", true);
    EXPECT_EQ(marks.size(), 1u);
    if (marks.size() != 1) continue;
    EXPECT_TRUE(within(marks[0].rect, kSecretRoom)) << in_points(marks[0].rect)[0] << " "
                                                    << in_points(marks[0].rect)[1] << " "
                                                    << in_points(marks[0].rect)[2] << " "
                                                    << in_points(marks[0].rect)[3];
    const Reply done = redact(doc, marks);
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string after = saved_and_checked(doc, "vertical-places-after.pdf");
    const std::string text = text_without_spaces(after);
    for (const char* gone : {"秘", "密", "文", "書"}) EXPECT_EQ(text.find(gone), std::string::npos) << text;
    EXPECT_NE(text.find("東京都"), std::string::npos) << text;
    EXPECT_NE(text.find("Inleiding"), std::string::npos) << text;
    EXPECT_EQ(catalog_strings(after), "Verslag 2026|Over|Inleiding");
  }
}

// A form that draws itself where it stands is read once: the find gives
// one mark for its column, where it stands.
TEST(VerticalPlaces, AFormThatDrawsItselfIsReadOnce) {
  const u32 doc = open_pdf(vertical_document(Place::looping_form));
  const List<PdfRedaction> marks = marks_for(doc, "秘密文書", true);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(within(marks[0].rect, kSecretRoom));
}

// The search panel lists the hit of a column as the find for redaction
// marks it: one match, its rectangle the find's, the column's text around
// it; a form that draws itself is read once.
TEST(VerticalPlaces, TheSearchPanelListsAVerticalHitWithTheFindsRectangle) {
  for (const Place place : {Place::content, Place::form, Place::nested_form, Place::looping_form, Place::state_font}) {
    SCOPED_TRACE(static_cast<int>(place));
    const u32 doc = open_pdf(vertical_document(place));
    const auto found = answer<List<PdfTextHit>>(call(kFindText, doc, Str("密文"), false));
    const auto searched = answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, Str("密文"), false));
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(searched.size(), 1u);
    ASSERT_EQ(searched[0].rects.size(), 1u);
    const PdfNormRect& a = searched[0].rects[0];
    const PdfNormRect& b = found[0].rect;
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.w, b.w);
    EXPECT_FLOAT_EQ(a.h, b.h);
    EXPECT_EQ(searched[0].match, "密文");
    EXPECT_EQ(searched[0].before, "秘");
    EXPECT_EQ(searched[0].after, "書 東京都");
    // Horizontal text is still the text page's, once.
    EXPECT_EQ(answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, Str("inleiding"), false)).size(), 1u);
  }
}

// The find marks the column "秘密文書" once, on `page` where it stands, and
// the redaction of that mark takes it and keeps the other column.
void column_found_and_taken(u32 doc, u32 page, const std::string& saved) {
  const List<PdfRedaction> marks = marks_for(doc, "秘密文書", true);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].page, page);
  EXPECT_TRUE(within(marks[0].rect, kSecretRoom));
  const Reply done = redact(doc, marks);
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string text = text_without_spaces(saved_and_checked(doc, saved));
  for (const char* gone : {"秘", "密", "文", "書"}) EXPECT_EQ(text.find(gone), std::string::npos) << text;
  EXPECT_NE(text.find("東京都"), std::string::npos) << text;
}

// The document with an empty page put before its first.
Bytes with_page_before(const Bytes& pdf) {
  QPDF read;
  read.processMemoryFile("voor", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFObjectHandle empty = read.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
  empty.replaceKey("/Contents", QPDFObjectHandle::newStream(&read, ""));
  QPDFPageDocumentHelper(read).addPage(empty, true);
  return fixture_detail::write_memory(read);
}

// The panel asks page by page: the column is listed on the page that shows
// it, by its place in the document, and read anew once the document
// changes: after the redaction of the column's word the panel no longer
// lists it and still lists the other column.
TEST(VerticalPlaces, TheSearchPanelReadsEachPageAsTheDocumentNowShowsIt) {
  const u32 doc = open_pdf(with_page_before(vertical_document(Place::content)));
  const auto searched = [doc](u32 page, const char* query) {
    return answer<List<PdfSearchHit>>(call(kSearchPage, doc, page, Str(query), false));
  };
  EXPECT_TRUE(searched(0, "密文").empty());
  ASSERT_EQ(searched(1, "密文").size(), 1u);
  EXPECT_EQ(searched(1, "東京").size(), 1u);
  const Reply done = redact(doc, marks_for(doc, "秘密文書", true));
  ASSERT_EQ(done.action, 0) << done.text();
  EXPECT_TRUE(searched(1, "密文").empty());
  ASSERT_EQ(searched(1, "東京").size(), 1u);
  EXPECT_EQ(searched(1, "東京")[0].match, "東京");
}

// The document's page tree listing its last page again at its end: PDFium
// shows that page at both places.
Bytes with_last_page_again(const Bytes& pdf) {
  QPDF read;
  read.processMemoryFile("tweemaal", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFObjectHandle pages = read.getRoot().getKey("/Pages");
  QPDFObjectHandle kids = pages.getKey("/Kids");
  kids.appendItem(kids.getArrayItem(kids.getArrayNItems() - 1));
  pages.replaceKey("/Count", QPDFObjectHandle::newInteger(kids.getArrayNItems()));
  return fixture_detail::write_memory(read);
}

// The document's page tree with its last page moved into a node of its
// own, which the tree lists twice: PDFium shows the node's page at both
// places.
Bytes with_last_node_again(const Bytes& pdf) {
  QPDF read;
  read.processMemoryFile("knoop tweemaal", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFObjectHandle pages = read.getRoot().getKey("/Pages");
  QPDFObjectHandle kids = pages.getKey("/Kids");
  const int last = kids.getArrayNItems() - 1;
  QPDFObjectHandle page = kids.getArrayItem(last);
  QPDFObjectHandle node = read.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Count 1 >>"));
  node.replaceKey("/Kids", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{page}));
  node.replaceKey("/Parent", pages);
  page.replaceKey("/Parent", node);
  kids.setArrayItem(last, node);
  kids.appendItem(node);
  pages.replaceKey("/Count", QPDFObjectHandle::newInteger(kids.getArrayNItems()));
  return fixture_detail::write_memory(read);
}

// A page the tree lists twice, or a node of pages it lists twice, is read
// at both places, as PDFium shows the page: the panel lists the column on
// each and the find marks it on each. The redaction refuses such a tree,
// as it refuses a loop, and says so.
TEST(VerticalPlaces, APageListedTwiceIsReadAtBothPlaces) {
  start_engine();
  for (const auto& [name, listed_twice] : {std::pair{"page", &with_last_page_again}, {"node", &with_last_node_again}}) {
    SCOPED_TRACE(name);
    const bridge::PdfDocumentInfo opened = answer<bridge::PdfDocumentInfo>(call(
        kOpenBytes, listed_twice(with_page_before(vertical_document(Place::content))), bridge::Opt<bridge::Str>{}));
    ASSERT_EQ(opened.pageCount, 3u);
    const u32 doc = opened.handle;
    for (u32 page : {1u, 2u}) {
      EXPECT_EQ(answer<List<PdfSearchHit>>(call(kSearchPage, doc, page, Str("密文"), false)).size(), 1u) << page;
    }
    const List<PdfRedaction> marks = marks_for(doc, "秘密文書", true);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].page, 1u);
    EXPECT_EQ(marks[1].page, 2u);
    const Reply refused = redact(doc, marks);
    EXPECT_NE(refused.action, 0);
    EXPECT_NE(refused.text().find("beschadigd"), std::string::npos) << refused.text();
  }
}

// The document's page tree with its last page written into /Kids, not an
// object of its own: PDFium shows it all the same.
Bytes with_last_page_in_kids(const Bytes& pdf) {
  QPDF read;
  read.processMemoryFile("in kids", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFObjectHandle kids = read.getRoot().getKey("/Pages").getKey("/Kids");
  const int last = kids.getArrayNItems() - 1;
  kids.setArrayItem(last, kids.getArrayItem(last).shallowCopy());
  return fixture_detail::write_memory(read);
}

// Such a page is read too: the panel lists its column, the find marks it,
// and the redaction of the mark takes it.
TEST(VerticalPlaces, APageWrittenIntoItsParentIsRead) {
  const u32 doc = open_pdf(with_last_page_in_kids(with_page_before(vertical_document(Place::content))));
  EXPECT_EQ(answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{1}, Str("密文"), false)).size(), 1u);
  column_found_and_taken(doc, 1, "vertical-places-in-kids.pdf");
}

// After a change PDFium holds and the file does not (the pages put in the
// other order), the find and the panel read PDFium's own write of the
// document: the column is found, listed and taken on the page that now
// shows it.
TEST(VerticalPlaces, AChangeNotYetWrittenIsReadAsPdfiumWritesIt) {
  constexpr int kReorder = 43;
  const u32 doc = open_pdf(with_page_before(vertical_document(Place::content)));
  EXPECT_EQ(answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{1}, Str("密文"), false)).size(), 1u);
  answer<bridge::Unit>(call(kReorder, doc, List<u32>{1, 0}));
  EXPECT_EQ(answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, Str("密文"), false)).size(), 1u);
  EXPECT_TRUE(answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{1}, Str("密文"), false)).empty());
  column_found_and_taken(doc, 0, "vertical-places-reordered.pdf");
}

}  // namespace
}  // namespace folvane::test
