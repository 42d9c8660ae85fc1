// Edits in place on documents real producers wrote, made at test time:
// Debian's manuals (pdfTeX, Apache FOP), a Ghostscript page, reportlab pages
// with justified lines and with two subsets of one font, and small files
// that show a fault. An edit writes only what it changes: every line it
// did not touch draws exactly as before, the other words stay, qpdf and
// poppler accept the file, and undo gives the page back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

constexpr const char* kProducer = R"PY(
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
folder = sys.argv[1]

# Justified lines: each line's gaps widened with Tw.
c = canvas.Canvas(folder + "/wordspace.pdf", pagesize=(595, 842))
t = c.beginText(72, 760)
t.setFont("Helvetica", 12)
for line, space in (("Deze regel staat uitgevuld over de hele breedte", 4.5),
                    ("en deze tweede regel van de alinea ook", 9.25),
                    ("de laatste regel niet", 0)):
    t.setWordSpace(space)
    t.textLine(line)
c.drawText(t)
c.showPage()
c.save()

# Two subsets of one font: more than 256 characters of one program.
pdfmetrics.registerFont(TTFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
c = canvas.Canvas(folder + "/subsets.pdf", pagesize=(595, 842))
c.setFont("DejaVuSans", 14)
c.drawString(72, 760, "Eerste letterset met deze woorden")
others = "".join(chr(0x400 + i) for i in range(40)) + "".join(chr(0x100 + i) for i in range(200))
for row in range(6):
    c.drawString(72, 720 - 20 * row, others[40 * row:40 * row + 40])
c.drawString(72, 560, "\u03b1\u03b2\u03b3\u03b4 \u03b5\u03b6\u03b7\u03b8 \u03b9\u03ba\u03bb\u03bc")
c.showPage()
c.save()

# Three lines in one family's fonts: an embedded subset "ABCDEG+Calibri"
# (Carlito's glyphs of its own line only), a non-embedded "Calibri" and a
# non-embedded "Arial"; and a line in CMYK black.
import io
from fontTools import subset
from fontTools.ttLib import TTFont as Program
CARLITO = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"
lines = ["Calibri regel: het weer is mooi vandaag.", "Calibri los: over de luie hond heen.",
         "Arial: deze regel wordt bewerkt."]
program = Program(CARLITO)
cmap, advance, units = program.getBestCmap(), program["hmtx"].metrics, program["head"].unitsPerEm
widths = []
for code in range(32, 256):
    ch = bytes([code]).decode("cp1252", errors="replace")
    glyph = cmap.get(ord(ch))
    widths.append(round(advance[glyph][0] * 1000 / units) if glyph else 0)
cut = Program(CARLITO)
options = subset.Options()
options.notdef_outline = True
subsetter = subset.Subsetter(options)
subsetter.populate(text=lines[0])
subsetter.subset(cut)
data = io.BytesIO()
cut.save(data)
data = data.getvalue()

def write_pdf(path, objects):
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(path, "wb").write(out)

def stream(content):
    return b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"

w = b"[" + b" ".join(b"%d" % x for x in widths) + b"]"
def truetype(name, descriptor):
    return (b"<< /Type /Font /Subtype /TrueType /BaseFont /" + name + b" /FirstChar 32 /LastChar 255 /Widths " + w +
            b" /Encoding /WinAnsiEncoding" + descriptor + b" >>")
descriptor = (b" /FontDescriptor 8 0 R")
content = b"".join(b"BT /F%d 11 Tf 72 %d Td (%s) Tj ET\n" % (i, 760 - 40 * i, l.encode()) for i, l in enumerate(lines))
write_pdf(folder + "/mix-fonts.pdf", [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F0 5 0 R /F1 6 0 R /F2 7 0 R >> >> /Contents 4 0 R >>",
    stream(content),
    truetype(b"ABCDEG+Calibri", descriptor),
    truetype(b"Calibri", b""),
    truetype(b"Arial", b""),
    b"<< /Type /FontDescriptor /FontName /ABCDEG+Calibri /Flags 32 /FontBBox [-503 -307 1240 1026] /ItalicAngle 0"
    b" /Ascent 750 /Descent -250 /CapHeight 644 /StemV 80 /FontFile2 9 0 R >>",
    b"<< /Length %d /Length1 %d >>\nstream\n" % (len(data), len(data)) + data + b"\nendstream",
])
write_pdf(folder + "/cmyk.pdf", [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F0 5 0 R >> >> /Contents 4 0 R >>",
    stream(b"0 0 0 1 k BT /F0 11 Tf 72 680 Td (Arial: deze regel wordt bewerkt.) Tj ET\n"
           b"0.5 g BT /F0 11 Tf 72 640 Td (Grijs: deze regel blijft grijs.) Tj ET\n"),
    truetype(b"Arial", b""),
])
)PY";

// A line of text and a form XObject without resources of its own: it
// takes the font /F2 and the image /Im1 from the page's.
Bytes form_without_resources() {
  QPDF pdf;
  pdf.emptyPDF();
  const auto font = [&](const char* base) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                                          base + " /Encoding /WinAnsiEncoding >>"));
  };
  QPDFObjectHandle image = pdf.newStream(std::string(16 * 16, '\x40'));
  image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(16));
  image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(16));
  image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  QPDFObjectHandle form = pdf.newStream("BT /F2 12 Tf 0 30 Td (Woorden in het formulier) Tj ET q 20 0 0 20 0 0 cm /Im1 Do Q");
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 300 50]"));
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>");
  resources.getKey("/Font").replaceKey("/F1", font("Helvetica"));
  resources.getKey("/Font").replaceKey("/F2", font("Times-Roman"));
  resources.getKey("/XObject").replaceKey("/Im1", image);
  resources.getKey("/XObject").replaceKey("/Fx2", form);
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", pdf.newStream("BT /F1 12 Tf 72 760 Td (Een regel om te wijzigen) Tj ET\n"
                                             "q 1 0 0 1 72 600 cm /Fx2 Do Q\n"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setStaticID(true);
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

// The documents, made once per process.
const std::map<std::string, Bytes>& documents() {
  static const std::map<std::string, Bytes> made = [] {
    std::map<std::string, Bytes> out;
    const std::string dir = scratch_path("producers");
    run_tool("mkdir -p '" + dir + "'");
    const std::string script = dir + "/producer.py";
    std::ofstream(script) << kProducer;
    const ToolResult produced = run_tool("/usr/bin/python3 '" + script + "' '" + dir + "' 2>&1");
    EXPECT_EQ(produced.status, 0) << produced.output;
    out["wordspace"] = read_file(dir + "/wordspace.pdf");
    out["subsets"] = read_file(dir + "/subsets.pdf");
    out.merge(manual_pdfs(dir));
    out["mix-fonts"] = read_file(dir + "/mix-fonts.pdf");
    out["cmyk"] = read_file(dir + "/cmyk.pdf");
    out["form"] = form_without_resources();
    return out;
  }();
  return made;
}

// One page rendered by pdftoppm at 72 dpi in grey, and what poppler said.
struct Picture {
  int w = 0, h = 0;
  std::string pixels;
  std::string complaints;
};

Picture picture(const Bytes& pdf, u32 page) {
  const std::string path = write_scratch("picture.pdf", pdf), out = path + ".p";
  const std::string n = std::to_string(page + 1);
  Picture p;
  p.complaints = run_tool("pdftoppm -r 72 -gray -singlefile -f " + n + " -l " + n + " '" + path + "' '" + out +
                          "' 2>&1 >/dev/null")
                     .output;
  std::ifstream in(out + ".pgm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> p.w >> p.h >> maxval;
  in.get();
  p.pixels.resize(static_cast<std::size_t>(std::max(p.w, 0)) * std::max(p.h, 0));
  in.read(p.pixels.data(), static_cast<std::streamsize>(p.pixels.size()));
  return p;
}

// Pixels that differ outside the rectangle (fractions of the page, origin
// top-left), which reaches on to the page's right edge: a longer line grows
// that way.
std::size_t changed_outside(const Picture& a, const Picture& b, const bridge::PdfNormRect& r) {
  if (a.w != b.w || a.h != b.h || a.pixels.empty()) return static_cast<std::size_t>(-1);
  const double grow = 3.0 / 842;
  const int x0 = static_cast<int>((r.x - grow) * a.w), y0 = static_cast<int>((r.y - grow) * a.h);
  const int y1 = static_cast<int>((r.y + r.h + grow) * a.h) + 1;
  std::size_t changed = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      if (y >= y0 && y <= y1 && x >= x0) continue;
      const std::size_t at = static_cast<std::size_t>(y) * a.w + x;
      changed += a.pixels[at] != b.pixels[at] ? 1 : 0;
    }
  }
  return changed;
}

std::string page_text(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1);
  return tool_on("pdftotext -f " + n + " -l " + n + " {} -", pdf);
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string joined(const List<Str>& lines) {
  std::string out;
  for (const Str& l : lines) out += (out.empty() ? "" : "\n") + std::string(l);
  return out;
}

// The first block of the page with a line that holds `needle`.
std::optional<PdfTextBlock> block_with(u32 doc, u32 page, const std::string& needle) {
  for (const PdfTextBlock& b : blocks(doc, page)) {
    for (const Str& line : b.lines) {
      if (std::string(line).find(needle) != std::string::npos) return b;
    }
  }
  return std::nullopt;
}

struct Edited {
  u32 doc = 0;
  Bytes before, after;
  PdfTextBlock block;
  PdfBlockEditResult result;
};

// The block with `needle` on the page, its line with the needle replaced
// by `line`, and every check that holds for any edit: the new line and
// every word of the other blocks are read back, qpdf and poppler find
// nothing new, and the page draws as before outside the block.
Edited edit_and_check(const std::string& name, u32 page, const std::string& needle, const std::string& line,
                      const Opt<PdfFallbackFont>& fallback = {}) {
  SCOPED_TRACE(name + ": " + line);
  Edited e;
  e.before = documents().at(name);
  e.doc = open_pdf(e.before);
  const auto block = block_with(e.doc, page, needle);
  EXPECT_TRUE(block) << "no block with " << needle;
  if (!block) return e;
  e.block = *block;
  List<Str> lines = block->lines;
  for (Str& l : lines) {
    if (std::string(l).find(needle) != std::string::npos) l = Str(line);
  }
  const Reply reply = edit_block(e.doc, page, block->objects, joined(lines), fallback, false);
  EXPECT_EQ(reply.action, 0) << reply.text();
  if (reply.action != 0) return e;
  e.result = reply.value<PdfBlockEditResult>();
  e.after = saved_bytes(e.doc);

  EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("checked.pdf", e.after) + "' >/dev/null 2>&1").status, 0);
  const std::string text = page_text(e.after, page);
  EXPECT_NE(squeezed(text).find(squeezed(line)), std::string::npos) << text;
  std::multiset<std::string> kept;
  for (const std::string& w : words_of(text)) kept.insert(w);
  std::set<std::string> edited;
  for (const Str& l : block->lines) {
    for (const std::string& w : words_of(l)) edited.insert(w);
  }
  for (const PdfTextBlock& other : blocks(open_pdf(e.before), page)) {
    for (const Str& l : other.lines) {
      for (const std::string& w : words_of(l)) {
        if (!edited.count(w) && w.size() > 1) EXPECT_TRUE(kept.count(w) || squeezed(text).find(w) != std::string::npos) << w;
      }
    }
  }
  const Picture was = picture(e.before, page), is = picture(e.after, page);
  EXPECT_EQ(is.complaints, was.complaints);
  EXPECT_EQ(changed_outside(was, is, block->first.rect), 0u);
  return e;
}

// pdffonts' names, sorted.
std::vector<std::string> font_names(const Bytes& pdf) {
  std::vector<std::string> out;
  for (const FontRow& row : pdffonts(pdf)) out.push_back(row.name + (row.embedded ? " embedded" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

// The line's words but its last.
std::string without_last_word(const std::string& line) {
  const std::size_t space = line.rfind(' ');
  return space == std::string::npos ? line : line.substr(0, space);
}

TEST(InPlaceEdits, ProducersFilesTakeAnEditInTheirOwnFontAndInHelvetica) {
  const struct {
    const char* name;
    u32 page;
    const char* needle;  // a line of the block to edit
    bool helvetica = true;  // whether Helvetica can show the line
  } cases[] = {
      {"nettle", 6, "This manual is in the public domain."},
      {"libtasn1", 4, "For an example of the syntax"},
      {"valgrind", 19, "A suppression only suppresses an error"},
      {"ps2pdf", 0, "encryption, and decryption"},
      {"wordspace", 0, "tweede regel"},
      {"subsets", 0, "Eerste letterset"},
      {"subsets", 0, "\u03b1\u03b2\u03b3\u03b4", false},
      {"mix-fonts", 0, "Arial: deze regel"},
      {"form", 0, "Een regel om te wijzigen"},
  };
  for (const auto& c : cases) {
    std::string line;
    {
      const u32 doc = open_pdf(documents().at(c.name));
      const auto block = block_with(doc, c.page, c.needle);
      ASSERT_TRUE(block) << c.name;
      for (const Str& l : block->lines) {
        if (std::string(l).find(c.needle) != std::string::npos) line = l;
      }
    }
    // The document's own font: its letters, one word fewer.
    const Edited own = edit_and_check(c.name, c.page, c.needle, without_last_word(line));
    EXPECT_FALSE(own.result.flag) << c.name;
    // A character its fonts may lack, with Helvetica as the replacement.
    if (!c.helvetica) continue;
    const Edited other = edit_and_check(c.name, c.page, c.needle, line + " €", builtin("helvetica"));
    if (other.result.flag) {
      const std::vector<FontRow> fonts = pdffonts(other.after);
      EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const FontRow& f) { return f.name == "Helvetica"; }))
          << c.name;
    }
  }
}

// The form XObject that takes its font and image from the page's resources
// keeps drawing both after another line of the page is edited.
TEST(InPlaceEdits, AFormWithoutResourcesKeepsItsWordsAndImage) {
  const Edited e = edit_and_check("form", 0, "Een regel", "Een andere regel", {});
  const std::string text = page_text(e.after, 0);
  EXPECT_NE(text.find("Woorden in het formulier"), std::string::npos) << text;
  EXPECT_EQ(tool_on("pdfimages -list {} | tail -n +3 | wc -l", e.after), "1\n");
}

// The file's objects and streams uncompressed, as qpdf's QDF form shows them.
std::string uncompressed(const Bytes& pdf) {
  return tool_on("qpdf --qdf --object-streams=disable {} -", pdf, "uncompressed.pdf");
}

TEST(InPlaceEdits, TheNewLineKeepsItsColourSpace) {
  const Edited black = edit_and_check("cmyk", 0, "Arial:", "Arial: deze regel is bewerkt.");
  const std::string content = uncompressed(black.after);
  EXPECT_EQ(content.find(" rg"), std::string::npos);
  EXPECT_NE(content.find("BT\n0 0 0 1 k\n"), std::string::npos);
  EXPECT_NE(content.find("(Arial: deze regel is bewerkt.)"), std::string::npos);
  const Edited grey = edit_and_check("cmyk", 0, "Grijs:", "Grijs: deze regel is grijs.");
  EXPECT_NE(uncompressed(grey.after).find("BT\n0.5 g\n"), std::string::npos);
}

// The words pdftotext finds on one page, with their boxes.
std::vector<WordBox> page_words(const Bytes& pdf, u32 page) {
  const std::string n = std::to_string(page + 1);
  return word_boxes_in(tool_on("pdftotext -f " + n + " -l " + n + " -bbox {} -", pdf));
}

// valgrind's manual, page 20: one line of a code block changed; the block's
// other lines keep their place and their own lines.
TEST(InPlaceEdits, ACodeBlockKeepsItsOtherLines) {
  const u32 doc = open_pdf(documents().at("valgrind"));
  const auto block = block_with(doc, 19, "obj:/usr/X11R6/lib/libXaw.so.7.0");
  ASSERT_TRUE(block);
  List<Str> lines = block->lines;
  int seen = 0;
  for (Str& l : lines) {
    if (std::string(l) == "obj:/usr/X11R6/lib/libX11.so.6.2" && ++seen == 2) l = Str("obj:/usr/X11R6/lib/libX11.so.6.3");
  }
  ASSERT_EQ(seen, 2);
  answer<PdfBlockEditResult>(edit_block(doc, 19, block->objects, joined(lines)));
  const auto code = [](const std::vector<WordBox>& words) {
    std::vector<WordBox> out;
    for (const WordBox& w : words) {
      if (w.word.starts_with("obj:/usr/X11R6") || w.word.starts_with("libX11.so.6.2/") || w.word == "}" ||
          w.word == "{" || w.word == "Memcheck:Value4") {
        out.push_back(w);
      }
    }
    return out;
  };
  const std::vector<WordBox> was = code(page_words(documents().at("valgrind"), 19));
  const std::vector<WordBox> is = code(page_words(saved_bytes(doc), 19));
  ASSERT_EQ(is.size(), was.size());
  ASSERT_GE(was.size(), 6u);
  for (std::size_t i = 0; i < was.size(); ++i) {
    SCOPED_TRACE(was[i].word + " " + is[i].word);
    EXPECT_NEAR(is[i].x0, was[i].x0, 0.5);
    EXPECT_NEAR(is[i].y0, was[i].y0, 0.5);
  }
  EXPECT_EQ(std::count_if(is.begin(), is.end(), [](const WordBox& w) { return w.word == "obj:/usr/X11R6/lib/libX11.so.6.3"; }), 1);
}

// libtasn1's manual, page 5 (pdfTeX, Computer Modern).
TEST(InPlaceEdits, TeXFontsKeepTheirLinesAndTheirText) {
  const u32 doc = open_pdf(documents().at("libtasn1"));
  // The typewriter line below a paragraph is not part of it.
  const auto paragraph = block_with(doc, 4, "The correct form is:");
  ASSERT_TRUE(paragraph);
  for (const Str& l : paragraph->lines) EXPECT_EQ(std::string(l).find("INTEGER"), std::string::npos) << l;

  // A word appended to the CMBX12 heading is set in CMBX12: the font has
  // no space glyph, the gap is written as positioning.
  const Edited heading = edit_and_check("libtasn1", 4, "ASN.1 syntax", "2.1 ASN.1 syntaxes");
  EXPECT_FALSE(heading.result.flag);
  EXPECT_EQ(font_names(heading.after), font_names(heading.before));
  const std::string text = page_text(heading.after, 4);
  EXPECT_NE(text.find("2.1 ASN.1 syntaxes"), std::string::npos) << text;
}

// An edit that needed a replacement font, turned back: the page is the
// original again, in its own fonts only.
TEST(InPlaceEdits, UndoGivesThePageBackExactly) {
  const Bytes original = documents().at("libtasn1");
  const u32 doc = open_pdf(original);
  const auto block = block_with(doc, 0, "Abstract Syntax Notation One");
  ASSERT_TRUE(block);
  const auto edited = answer<PdfBlockEditResult>(
      edit_block(doc, 0, block->objects, "Abstract Syntax Notation One (ASN.1) € library", builtin("times")));
  EXPECT_TRUE(edited.flag);
  EXPECT_NE(font_names(saved_bytes(doc)), font_names(original));
  const auto undone = answer<PdfBlockEditResult>(edit_block(doc, 0, edited.objects, joined(block->lines), builtin("times")));
  EXPECT_FALSE(undone.flag);
  const Bytes back = saved_bytes(doc);
  EXPECT_EQ(font_names(back), font_names(original));
  const Picture was = picture(original, 0), is = picture(back, 0);
  EXPECT_EQ(changed_outside(was, is, bridge::PdfNormRect{0, -1, 0, 0}), 0u);
  EXPECT_EQ(page_text(back, 0), page_text(original, 0));
  EXPECT_EQ(blocks(doc, 0).size(), blocks(open_pdf(original), 0).size());
}

}  // namespace
}  // namespace folvane::test
