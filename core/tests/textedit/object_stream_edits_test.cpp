// The edit of one text object on documents real producers wrote, made at
// test time (Debian's manuals from pdfTeX and Apache FOP, a Ghostscript
// page, a reportlab page with justified lines): the object's show operator
// is cut out of the content stream where it stands and its new lines are
// written in its place, each in a q ... Q text object of its own; every
// other operator of the page and every resource name stays byte for byte
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "contentcut/content_items.h"
#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

// A paragraph reportlab justifies (each full line widened with its own Tw)
// under a rule drawn as a path.
constexpr const char* kJustified = R"PY(
import sys
from reportlab.pdfgen import canvas
from reportlab.platypus import Paragraph
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.enums import TA_JUSTIFY
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.line(72, 790, 523, 790)
style = ParagraphStyle("uitgevuld", fontName="Helvetica", fontSize=12, leading=14.4, alignment=TA_JUSTIFY)
text = ("Deze alinea staat uitgevuld over de hele breedte van de kolom, zodat iedere regel behalve de laatste "
        "even lang is; ook de tweede regel krijgt ruimere woordafstanden dan het lettertype zelf geeft, "
        "en de laatste regel niet.")
paragraph = Paragraph(text, style)
width, height = paragraph.wrap(300, 400)
paragraph.drawOn(c, 72, 760 - height)
c.showPage()
c.save()
)PY";

// The documents, made once per process.
const std::map<std::string, Bytes>& documents() {
  static const std::map<std::string, Bytes> made = [] {
    std::map<std::string, Bytes> out;
    const std::string dir = scratch_path("object-producers");
    run_tool("mkdir -p '" + dir + "'");
    std::ofstream(dir + "/justified.py") << kJustified;
    const ToolResult justified = run_tool("/usr/bin/python3 '" + dir + "/justified.py' '" + dir + "/justified.pdf' 2>&1");
    EXPECT_EQ(justified.status, 0) << justified.output;
    out["justified"] = read_file(dir + "/justified.pdf");
    out.merge(manual_pdfs(dir));
    return out;
  }();
  return made;
}

// One operator with its operands, as the bytes of the decoded content.
struct Instruction {
  std::string op;
  std::string bytes;
};

// The page as qpdf reads it: its content's instructions and, per kind of
// resource, each name with what it names (a font by its base name).
struct PageParts {
  std::vector<Instruction> content;
  std::map<std::string, std::map<std::string, std::string>> resources;
};

PageParts page_parts(const Bytes& pdf, u32 page_index) {
  PageParts out;
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("page", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(q).getAllPages().at(page_index);
  const auto content = contentcut::page_content(page);
  EXPECT_TRUE(content);
  const auto items = content ? contentcut::parse_content_items(*content) : std::nullopt;
  EXPECT_TRUE(items);
  if (!items) return out;
  std::size_t start = std::string::npos;
  for (contentcut::ContentItem item : *items) {
    if (start == std::string::npos) start = item.offset;
    if (!item.object.isOperator()) continue;
    out.content.push_back({item.object.getOperatorValue(), content->substr(start, item.offset + item.length - start)});
    start = std::string::npos;
  }
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  if (!resources.isDictionary()) return out;
  for (const std::string& kind : resources.getKeys()) {
    QPDFObjectHandle names = resources.getKey(kind);
    if (!names.isDictionary()) continue;
    for (const std::string& name : names.getKeys()) {
      QPDFObjectHandle value = names.getKey(name);
      out.resources[kind][name] = value.isDictionary() && value.hasKey("/BaseFont")
                                      ? value.getKey("/BaseFont").unparse()
                                      : value.getTypeName();
    }
  }
  return out;
}

std::string words_reversed(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  std::string out;
  for (auto w = words.rbegin(); w != words.rend(); ++w) out += (out.empty() ? "" : " ") + *w;
  return out;
}

const std::set<std::string> kShows{"Tj", "TJ", "'", "\""};

// The operators that placed the line of `b[at]` since its text object
// began, as the content wrote them (T* for ' and ").
std::vector<std::string> line_moves(const std::vector<Instruction>& b, std::size_t at) {
  std::vector<std::string> moves;
  for (std::size_t i = 0; i < at && i < b.size(); ++i) {
    const std::string& op = b[i].op;
    if (op == "BT") moves.clear();
    if (op == "Tm") moves = {b[i].bytes};
    if (op == "Td" || op == "TD" || op == "TL") moves.push_back(b[i].bytes);
    if (op == "T*" || op == "'" || op == "\"") moves.push_back("T*");
  }
  return moves;
}

// Takes the new lines out of `a` at `at`, where the first cut operator
// `b[at]` stood: the text object ended there (ET) if any, q, the matrix
// back to the page's (cm) unless it is the page's, `lines` text objects of
// their own (q BT ... Tf ... ET Q), Q, and the text object begun again
// with its line placed by the operators that placed it before (BT, the
// leading it began with where T* moves, those operators, a TJ of numbers
// only); the fonts their Tf name go into `fonts`.
void take_new_lines(std::vector<Instruction>& a, const std::vector<Instruction>& b, std::size_t at,
                    std::size_t lines, std::set<std::string>& fonts) {
  std::size_t i = at;
  const auto is = [&](const char* op) { return i < a.size() && a[i].op == op; };
  const bool ended = is("ET");
  if (ended) ++i;
  ASSERT_TRUE(is("q")) << (i < a.size() ? a[i].bytes : "");
  ++i;
  if (is("cm")) ++i;
  for (std::size_t n = 0; n < lines; ++n) {
    ASSERT_TRUE(is("q"));
    ++i;
    bool text = false;
    while (i < a.size() && a[i].op != "Q") {
      text = text || a[i].op == "BT";
      if (a[i].op == "Tf") fonts.insert(a[i].bytes.substr(0, a[i].bytes.find(' ')));
      ++i;
    }
    ASSERT_TRUE(is("Q"));
    ++i;
    EXPECT_TRUE(text);
  }
  ASSERT_TRUE(is("Q"));
  ++i;
  if (ended) {
    ASSERT_TRUE(is("BT"));
    ++i;
    const std::vector<std::string> moves = line_moves(b, at);
    if (std::find(moves.begin(), moves.end(), "T*") != moves.end() && is("TL")) ++i;
    for (const std::string& move : moves) {
      ASSERT_LT(i, a.size());
      EXPECT_EQ(a[i].bytes, move);
      ++i;
    }
    if (is("TJ") && a[i].bytes.find('(') == std::string::npos && a[i].bytes.find('<') == std::string::npos) ++i;
  }
  a.erase(a.begin() + static_cast<std::ptrdiff_t>(at), a.begin() + static_cast<std::ptrdiff_t>(i));
}

// Checks that the page after the edit holds the content before it, wrapped
// in q ... Q, with the edited object's show operators cut and `lines` new
// text objects of their own written where the first of them stood; that
// no resource name went or changed, and a font name was added only when
// `replaced`.
void expect_only_the_edit_written(const Bytes& before, const Bytes& after, u32 page, std::size_t lines,
                                  bool replaced) {
  const PageParts was = page_parts(before, page), is = page_parts(after, page);
  std::vector<Instruction> a = is.content;
  const std::vector<Instruction>& b = was.content;
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.front().bytes, "q");
  a.erase(a.begin());
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().op, "Q");
  a.pop_back();

  // The new lines stand where the first operator differs.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head].bytes == b[head].bytes) ++head;
  std::set<std::string> new_fonts;
  take_new_lines(a, b, head, lines, new_fonts);

  // One stretch differs: show operators before, what is left of them after.
  std::size_t tail = 0;
  while (head < a.size() && head < b.size() && a[head].bytes == b[head].bytes) ++head;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail].bytes == b[b.size() - 1 - tail].bytes) {
    ++tail;
  }
  ASSERT_LT(head + tail, b.size()) << "no operator was cut";
  for (std::size_t i = head; i < b.size() - tail; ++i) EXPECT_TRUE(kShows.count(b[i].op)) << b[i].bytes;
  for (std::size_t i = head; i < a.size() - tail; ++i) {
    EXPECT_TRUE(a[i].op == "TJ" || a[i].op == "T*" || a[i].op == "Tw" || a[i].op == "Tc") << a[i].bytes;
  }

  // Resource names: all kept as they were; a replacement font added.
  std::map<std::string, std::map<std::string, std::string>> kept = is.resources;
  for (const std::string& font : new_fonts) {
    EXPECT_EQ(was.resources.at("/Font").count(font), replaced ? 0u : 1u) << font;
    if (replaced) kept["/Font"].erase(font);
  }
  EXPECT_EQ(kept, was.resources);
}

std::string page_text(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1);
  return tool_on("pdftotext -f " + n + " -l " + n + " {} -", pdf);
}

// What poppler says while it draws the page.
std::string poppler_complaints(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1), path = write_scratch("drawn.pdf", pdf);
  return run_tool("pdftoppm -r 20 -f " + n + " -l " + n + " '" + path + "' 2>&1 >/dev/null").output;
}

// The page's first text item whose text holds `needle`, white space apart.
std::optional<PdfTextItem> item_with(u32 doc, u32 page, const std::string& needle) {
  for (const PdfTextItem& i : items(doc, page)) {
    if (squeezed(i.text).find(squeezed(needle)) != std::string::npos) return i;
  }
  return std::nullopt;
}

TEST(ObjectTextEdits, AProducersObjectIsCutOutAndItsLinesWrittenAlone) {
  const struct {
    const char* name;
    u32 page;
    const char* needle;
    std::string added;  // a word the font lacks, in the replacement
    Opt<PdfFallbackFont> replacement;
  } cases[] = {
      {"nettle", 6, "This manual is in the public domain."},
      {"nettle", 6, "This manual is in the public domain.", " €", builtin("helvetica")},
      {"libtasn1", 4, "ASN.1 syntax"},
      {"valgrind", 19, "A suppression only suppresses an error"},
      {"ps2pdf", 0, "encryption"},
      {"justified", 0, "tweede regel"},
      {"justified", 0, "tweede regel", " Ω", font_file(kDejaVu)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.needle + c.added);
    const Bytes before = documents().at(c.name);
    const u32 doc = open_pdf(before);
    const auto item = item_with(doc, c.page, c.needle);
    ASSERT_TRUE(item);
    // The words the other way round: the font's own glyphs, a text not on the page.
    const std::string text = words_reversed(item->text) + c.added;
    const Reply reply = edit_object(doc, c.page, item->index, text, c.replacement);
    ASSERT_EQ(reply.action, 0) << reply.text();
    const auto edited = reply.value<PdfObjectEditResult>();
    EXPECT_EQ(edited.flag, c.replacement.has_value());
    EXPECT_TRUE(edited.objects.empty());
    const auto now = item_with(doc, c.page, words_reversed(item->text));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->index, edited.value);
    EXPECT_EQ(squeezed(now->text), squeezed(text));

    const Bytes after = saved_bytes(doc);
    EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("checked.pdf", after) + "' >/dev/null 2>&1").status, 0);
    EXPECT_NE(squeezed(page_text(after, c.page)).find(squeezed(text)), std::string::npos) << page_text(after, c.page);
    EXPECT_EQ(poppler_complaints(after, c.page), poppler_complaints(before, c.page));
    expect_only_the_edit_written(before, after, c.page, 1, edited.flag);
  }
}

TEST(ObjectTextEdits, FurtherLinesFollowInObjectsOfTheirOwn) {
  const Bytes before = documents().at("justified");
  const u32 doc = open_pdf(before);
  const auto item = item_with(doc, 0, "tweede regel");
  ASSERT_TRUE(item);
  // Lines ended as a text from elsewhere ends them: a carriage return draws nothing.
  const auto edited =
      answer<PdfObjectEditResult>(edit_object(doc, 0, item->index, "regel een\r\n\r\nregel drie\r"));
  EXPECT_FALSE(edited.flag);
  ASSERT_EQ(edited.objects.size(), 1u);
  std::map<u32, PdfTextItem> by_index;
  for (const PdfTextItem& i : items(doc)) by_index[i.index] = i;
  EXPECT_EQ(std::string(by_index[edited.value].text), "regel een");
  EXPECT_EQ(std::string(by_index[edited.objects[0]].text), "regel drie");
  // Two steps of the line distance (14.4 pt) below the first.
  EXPECT_NEAR((by_index[edited.objects[0]].rect.y - by_index[edited.value].rect.y) * 842, 28.8, 0.5);
  expect_only_the_edit_written(before, saved_bytes(doc), 0, 2, false);
}

TEST(ObjectTextEdits, RefusalsLeaveThePageAsItWas) {
  const Bytes nettle = documents().at("nettle"), justified = documents().at("justified");
  const u32 tex = open_pdf(nettle), rule = open_pdf(justified);
  const auto item = item_with(tex, 6, "This manual is in the public domain.");
  ASSERT_TRUE(item);
  std::string font = item->baseFont;
  if (font.size() > 7 && font[6] == '+') font = font.substr(7);
  std::set<u32> texts;
  for (const PdfTextItem& i : items(rule)) texts.insert(i.index);
  ASSERT_GT(*texts.begin(), 0u);  // the rule is drawn first
  const struct {
    const char* what;
    Reply reply;
    std::string error;
  } cases[] = {
      {"a glyph the subset lacks", edit_object(tex, 6, item->index, "Ωmega"), "MISSING_GLYPHS:" + font},
      {"a path", edit_object(rule, 0, 0, "tekst"), "PDF-fout: object 0 is geen tekst"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.reply), c.error) << c.what;
  const auto operators = [](const Bytes& pdf, u32 page) {
    std::vector<std::string> out;
    for (const Instruction& i : page_parts(pdf, page).content) out.push_back(i.bytes);
    return out;
  };
  EXPECT_EQ(operators(saved_bytes(tex), 6), operators(nettle, 6));
  EXPECT_EQ(operators(saved_bytes(rule), 0), operators(justified, 0));
}

}  // namespace
}  // namespace folvane::test
