// A mark over one word of a page whose text object draws many lines takes
// out that word only: every other word stays text where it was, as
// pdftotext, Ghostscript's text device and a render at 72 dpi see it, and
// no picture is added. The pages come from Ghostscript and from a
// pdfTeX-like stream of kerned TJ arrays.
#include <qpdf/QPDFObjectHandle.hh>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

struct Word {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // points, origin top-left
};

std::vector<Word> words_of(const std::string& path) {
  const std::string html = run_tool("pdftotext -bbox '" + path + "' - 2>/dev/null").output;
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    out.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return out;
}

std::vector<std::string> tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// Ghostscript's text device, as words.
std::vector<std::string> gs_words(const std::string& path) {
  return tokens(run_tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -o - '" + path + "'").output);
}

std::size_t image_count(const std::string& path) {
  const std::string list = run_tool("pdfimages -list '" + path + "'").output;
  std::size_t lines = 0;
  for (char c : list) lines += c == '\n';
  return lines >= 2 ? lines - 2 : 0;
}

// A page of lines that Ghostscript writes as one text object, in `font`;
// `more` is drawn after them.
Bytes ghostscript_lines(const std::string& more = "", const std::string& font = "Times-Roman") {
  const std::string ps = scratch_path("lines.ps"), pdf = scratch_path("lines.pdf");
  std::ofstream(ps) << "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
                       "/" << font << " findfont 12 scalefont setfont\n"
                       "72 760 moveto (Dit is de eerste regel met gewone woorden.) show\n"
                       "72 745 moveto (De heer Jansen woont aan de gracht in Delft.) show\n"
                       "72 730 moveto (Hier staat nog een derde regel tekst.) show\n"
                       "72 715 moveto (En een vierde regel sluit de alinea af.) show\n" << more << "showpage\n";
  const ToolResult r =
      run_tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o '" + pdf + "' '" + ps + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  return read_file(pdf);
}

// The document with the width lists of its fonts taken out, as early
// producers wrote fonts: the glyphs' advances are then the font program's.
Bytes without_widths(const Bytes& pdf_bytes) {
  QPDF pdf;
  pdf.processMemoryFile("fonts", reinterpret_cast<const char*>(pdf_bytes.data()), pdf_bytes.size());
  for (QPDFObjectHandle& o : pdf.getAllObjects()) {
    if (o.isDictionary() && o.getKey("/Type").isNameAndEquals("/Font")) {
      for (const char* key : {"/Widths", "/FirstChar", "/LastChar"}) o.removeKey(key);
    }
  }
  return write_memory(pdf);
}

// Helvetica's widths for codes 32 to 126, from the metrics Ghostscript's
// fonts ship with.
std::string helvetica_widths() {
  std::ifstream afm("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm");
  std::map<int, int> widths;
  static const std::regex metric(R"re(^C (\d+) ; WX (\d+) ;)re");
  for (std::string line; std::getline(afm, line);) {
    std::smatch m;
    if (std::regex_search(line, m, metric)) widths[std::stoi(m[1])] = std::stoi(m[2]);
  }
  std::string out = "[";
  for (int c = 32; c <= 126; ++c) out += std::to_string(widths.count(c) ? widths[c] : 0) + " ";
  return out + "]";
}

// Lines in the manner of pdfTeX: one BT, kerned TJ arrays, spaces as TJ
// offsets, lines moved by Td; with `picture`, over a light gray image of
// one pixel a point under the first two lines (a figure's background).
Bytes kerned_tj(bool picture = false) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 126 "
      "/Widths " + helvetica_widths() +
      " /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [-166 -225 1000 931] "
      "/ItalicAngle 0 /Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 >> >>"));
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
  page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
  std::string under;
  if (picture) {
    QPDFObjectHandle image = gray_image(pdf, 300, 30, 0xe0);
    page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
    under = "q 300 0 0 30 70 745 cm /Im1 Do Q\n";
  }
  page.replaceKey("/Contents",
                  pdf.newStream(under + "BT\n/F1 9.9626 Tf 72 760 Td [(W)83(A)-83(VE)-333(staat)-333(hier)-333(voor)-333(de)"
                                "-333(test.)]TJ\n0 -11.955 Td [(De)-333(heer)-333(Jansen)-333(w)28(o)28(ont)-333(in)"
                                "-333(Delft,)-333(V)111(A)111(T)-333(vrij.)]TJ\n0 -11.955 Td [(T)83(o)-28(ch)-333"
                                "(blijft)-333(alles)-333(op)-333(zijn)-333(plaats.)]TJ\nET\n"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

TEST(KeptText, OneMarkTakesOnlyItsWord) {
  const struct {
    const char* what;
    Bytes pdf;
  } cases[] = {{"Ghostscript lines", ghostscript_lines()},
               {"Ghostscript lines, a rule through the word", ghostscript_lines("72 742 400 1 rectfill\n")},
               {"Ghostscript lines, an underline stroked through the word",
                ghostscript_lines("0.6 setlinewidth 72 743 moveto 472 743 lineto stroke\n")},
               {"Ghostscript lines in an embedded font without widths",
                without_widths(ghostscript_lines("", "NimbusSans-Regular"))},
               {"kerned TJ arrays", kerned_tj()},
               {"kerned TJ arrays over a picture", kerned_tj(true)}};
  for (const auto& c : cases) {
    const std::string before_path = write_scratch("before.pdf", c.pdf);
    const std::vector<Word> before = words_of(before_path);
    const auto target = std::find_if(before.begin(), before.end(), [](const Word& w) { return w.text == "Jansen"; });
    ASSERT_NE(target, before.end()) << c.what;
    const Word mark = *target;
    const u32 doc = open_pdf(c.pdf);
    // The word's box, 0.2 pt in from its ends.
    ASSERT_EQ(redact(doc, {a4_mark(static_cast<float>(mark.x0 + 0.2), static_cast<float>(842 - mark.y1),
                                   static_cast<float>(mark.x1 - 0.2), static_cast<float>(842 - mark.y0))})
                  .action,
              0)
        << c.what;
    const std::string after_path = write_scratch("after.pdf", answer<Bytes>(call(kSaveBytes, doc)));

    std::vector<Word> expected = before;
    expected.erase(expected.begin() + (target - before.begin()));
    const std::vector<Word> after = words_of(after_path);
    ASSERT_EQ(after.size(), expected.size()) << c.what;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].text, expected[i].text) << c.what;
      EXPECT_NEAR(after[i].x0, expected[i].x0, 1) << c.what << ": " << after[i].text;
      EXPECT_NEAR(after[i].x1, expected[i].x1, 1) << c.what << ": " << after[i].text;
      EXPECT_NEAR(after[i].y0, expected[i].y0, 1) << c.what << ": " << after[i].text;
    }

    std::vector<std::string> gs_expected = gs_words(before_path);
    const auto gs_target = std::find(gs_expected.begin(), gs_expected.end(), "Jansen");
    ASSERT_NE(gs_target, gs_expected.end()) << c.what;
    gs_expected.erase(gs_target);
    EXPECT_EQ(gs_words(after_path), gs_expected) << c.what;

    EXPECT_EQ(image_count(after_path), image_count(before_path)) << c.what;
    const ToolResult text = run_tool("pdftotext '" + after_path + "' - 2>&1 >/dev/null");
    EXPECT_EQ(text.output, "") << c.what;
    const ToolResult check = run_tool("qpdf --check '" + after_path + "'");
    EXPECT_EQ(check.status, 0) << c.what << check.output;

    // Outside the mark (grown by 2 pixels) the page looks the same.
    const Gray a = render(before_path), b = render(after_path);
    ASSERT_EQ(a.w, b.w);
    ASSERT_EQ(a.h, b.h);
    int changed = 0;
    for (int y = 0; y < a.h; ++y) {
      for (int x = 0; x < a.w; ++x) {
        if (x >= mark.x0 - 2 && x <= mark.x1 + 2 && y >= mark.y0 - 2 && y <= mark.y1 + 2) continue;
        const std::size_t at = static_cast<std::size_t>(y) * a.w + x;
        changed += std::abs(static_cast<unsigned char>(a.pixels[at]) - static_cast<unsigned char>(b.pixels[at])) > 8;
      }
    }
    EXPECT_EQ(changed, 0) << c.what;
  }
}

}  // namespace
}  // namespace folvane::test
