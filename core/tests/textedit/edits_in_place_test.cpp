// Text edits written where the old text stood, on a page reportlab writes
// at test time: a line with a filled blue box drawn over part of it, then
// fifty short lines, each a text object of its own. The edited line stays
// under the box, a neighbour drawn inside its box stays as it was (the edit
// takes the edited object's own operator), nothing outside the edited
// line's band is drawn otherwise,
// every operator the edit did not cut stays byte for byte in its order, and
// an edited object keeps its index: a removal by the index the page gave
// before the edit takes what the page listed there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "contentcut/content_items.h"
#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

// The line at y 700 (Helvetica 14), an "x" of its own drawn over its word
// "regel", the box over x 150-270, y 690-720, and "Regel 0" to "Regel 49"
// (objects 3 to 52) below them.
constexpr const char* kBoxOverLine = R"PY(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.setFont("Helvetica", 14)
c.drawString(72, 700, "Deze regel ligt onder een blauw vlak")
c.drawString(112, 703, "x")
c.setFillColorRGB(0, 0, 1)
c.rect(150, 690, 120, 30, stroke=0, fill=1)
c.setFillColorRGB(0, 0, 0)
c.setFont("Helvetica", 10)
for i in range(50):
    c.drawString(72, 640 - i * 11, "Regel %d" % i)
c.showPage()
c.save()
)PY";

const Bytes& box_over_line() {
  static const Bytes made = [] {
    const std::string dir = scratch_path("box-over-line");
    run_tool("mkdir -p '" + dir + "'");
    std::ofstream(dir + "/make.py") << kBoxOverLine;
    const ToolResult r = run_tool("/usr/bin/python3 '" + dir + "/make.py' '" + dir + "/page.pdf' 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    return read_file(dir + "/page.pdf");
  }();
  return made;
}

// The page's operators with their operands, as the bytes of its content.
std::vector<std::string> operators(const Bytes& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("page", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(q).getAllPages().at(0);
  const auto content = contentcut::page_content(page);
  const auto items = content ? contentcut::parse_content_items(*content) : std::nullopt;
  std::vector<std::string> out;
  if (!items) return out;
  std::size_t start = std::string::npos;
  for (contentcut::ContentItem item : *items) {
    if (start == std::string::npos) start = item.offset;
    if (!item.object.isOperator()) continue;
    out.push_back(content->substr(start, item.offset + item.length - start));
    start = std::string::npos;
  }
  return out;
}

// Whether `kept` stands in `all` in its order.
bool in_order(const std::vector<std::string>& kept, const std::vector<std::string>& all) {
  std::size_t at = 0;
  for (const std::string& op : all) {
    if (at < kept.size() && op == kept[at]) ++at;
  }
  return at == kept.size();
}

// The page drawn by pdftoppm at 72 dpi in RGB.
struct Picture {
  int w = 0, h = 0;
  std::string rgb;
  char at(int x, int y, int c) const { return rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c]; }
};

Picture picture(const Bytes& pdf) {
  const std::string path = write_scratch("in-place.pdf", pdf), out = path + ".p";
  run_tool("pdftoppm -r 72 -singlefile '" + path + "' '" + out + "' >/dev/null 2>&1");
  std::ifstream in(out + ".ppm", std::ios::binary);
  Picture p;
  std::string magic;
  int maxval = 0;
  in >> magic >> p.w >> p.h >> maxval;
  in.get();
  p.rgb.resize(static_cast<std::size_t>(std::max(p.w, 0)) * std::max(p.h, 0) * 3);
  in.read(p.rgb.data(), static_cast<std::streamsize>(p.rgb.size()));
  return p;
}

TEST(EditsInPlace, TheEditedLineStaysUnderWhatCoveredItAndNothingElseMoves) {
  const struct {
    const char* what;
    bool block;
    std::string text;
    Opt<PdfFallbackFont> fallback;
  } cases[] = {
      {"object edit", false, "Deze andere regel ligt onder het blauwe vlak", kNoFallback},
      {"block edit", true, "Deze andere regel ligt onder het blauwe vlak", kNoFallback},
      {"object edit in a replacement font", false, "Deze Ω-regel ligt onder het blauwe vlak", font_file(kDejaVu)},
  };
  const Bytes before = box_over_line();
  const Picture was = picture(before);
  const std::vector<std::string> ops_before = operators(before);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 doc = open_pdf(before);
    ASSERT_EQ(squeezed(item_texts(doc).front()), squeezed("Deze regel ligt onder een blauw vlak"));
    const Reply reply = c.block ? edit_block(doc, 0, {0}, c.text, c.fallback) : edit_object(doc, 0, 0, c.text, c.fallback);
    ASSERT_EQ(reply.action, 0) << reply.text();
    const Bytes after = saved_bytes(doc);
    EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("checked.pdf", after) + "' >/dev/null 2>&1").status, 0);
    EXPECT_NE(squeezed(pdftotext(after)).find(squeezed(c.text)), std::string::npos) << pdftotext(after);
    EXPECT_EQ(squeezed(item_texts(doc).front()), squeezed(c.text));

    // The box is blue all over: no pixel of the new line is drawn on it.
    const Picture is = picture(after);
    ASSERT_EQ(is.w, was.w);
    ASSERT_EQ(is.h, was.h);
    std::size_t on_box = 0;
    for (int y = 842 - 720 + 1; y < 842 - 690 - 1; ++y) {
      for (int x = 151; x < 269; ++x) {
        on_box += is.at(x, y, 0) != 0 || is.at(x, y, 1) != 0 || static_cast<unsigned char>(is.at(x, y, 2)) != 255;
      }
    }
    EXPECT_EQ(on_box, 0u);
    // Outside the edited line's band (y 690-720 and a little) nothing changed.
    std::size_t outside = 0;
    for (int y = 0; y < is.h; ++y) {
      if (y >= 842 - 724 && y <= 842 - 686) continue;
      for (int x = 0; x < is.w; ++x) {
        for (int k = 0; k < 3; ++k) outside += is.at(x, y, k) != was.at(x, y, k);
      }
    }
    EXPECT_EQ(outside, 0u);

    // Every operator but the edited line's show operator, byte for byte and
    // in its order.
    std::vector<std::string> kept;
    for (const std::string& op : ops_before) {
      if (op.find("Deze regel") == std::string::npos) kept.push_back(op);
    }
    ASSERT_EQ(kept.size() + 1, ops_before.size());
    EXPECT_TRUE(in_order(kept, operators(after)));
    EXPECT_EQ(squeezed(item_texts(doc).at(1)), "x");
  }
}

TEST(EditsInPlace, AnEditedObjectKeepsItsIndex) {
  const struct {
    const char* what;
    std::string text;
    Opt<PdfFallbackFont> fallback;
  } cases[] = {
      {"own font", "Regel zestien", kNoFallback},
      {"replacement font", "Regel Ω", font_file(kDejaVu)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 doc = open_pdf(box_over_line());
    const List<PdfTextItem> listed = items(doc);
    const auto text_of = [&](u32 index) {
      for (const PdfTextItem& i : listed) {
        if (i.index == index) return std::string(i.text);
      }
      return std::string();
    };
    ASSERT_EQ(text_of(18), "Regel 15");
    ASSERT_EQ(text_of(41), "Regel 38");
    const auto edited = answer<PdfObjectEditResult>(edit_object(doc, 0, 18, c.text, c.fallback));
    EXPECT_EQ(edited.value, 18u);
    answer<bridge::Unit>(remove_objects(doc, 0, {41}));
    std::vector<std::string> expected;
    for (const PdfTextItem& i : listed) {
      if (i.index == 41) continue;
      expected.push_back(i.index == 18 ? c.text : std::string(i.text));
    }
    EXPECT_EQ(item_texts(doc), expected);
  }
}

}  // namespace
}  // namespace folvane::test
