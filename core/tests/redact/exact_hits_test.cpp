// Marks made from search hits take the hits' characters and nothing beside
// them: a word set against brackets, full stops, commas, slashes and hyphens
// (Ghostscript's page of exact_hits.ps) leaves no trace, while every other
// character of the page stays, in order. Links over the marks keep their
// rectangle and target unless their address holds the word; hand-drawn
// marks still take all they touch.
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>

#include "redact/area_cut.h"
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

using bridge::PdfSearchHit;

const std::string kOriginal = "exact_hits";

std::string original_path() { return fixture_dir() + "/" + kOriginal + ".pdf"; }

// The text pdftotext reads in the order of the content, without its white
// space (its reading order would join "my-" and "-configuration" over the
// gap the word leaves, as if hyphenated).
std::string text_of(const std::string& path) {
  std::string text = run_tool("pdftotext -raw '" + path + "' -").output;
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
             text.end());
  return text;
}

std::string without(std::string text, const std::string& word) {
  for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.erase(at, word.size());
  return text;
}

// The word, whole or as the halves of its hyphenation ("run-" ending a
// string, "time" beginning one), in any case.
bool holds_word(const std::string& text) {
  static const std::regex word("runtime|run-\\)|\\(time", std::regex::icase);
  return std::regex_search(text, word);
}

TEST(ExactHits, TheWordGoesAndEveryOtherCharacterStaysInOrder) {
  const std::string before = text_of(original_path());
  ASSERT_NE(before.find("(runtime)"), std::string::npos) << before;
  const u32 doc = open_pdf(fixture(kOriginal));
  const List<PdfRedaction> marks = marks_for(doc, "runtime", true);
  ASSERT_GE(marks.size(), 20u);
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string path = saved_and_checked(doc, "exact_hits-redacted.pdf");

  // The hyphen of the word broken over two lines is the hit's and goes.
  EXPECT_EQ(text_of(path), without(without(before, "run-time"), "runtime"));
  const u32 saved = open_pdf(read_file(path));
  EXPECT_TRUE(answer<List<PdfTextHit>>(call(kFindText, saved, Str("runtime"), false)).empty());
  EXPECT_FALSE(holds_word(run_tool("pdftotext '" + path + "' -").output));
  for (const std::string& object : decoded_objects(path)) EXPECT_FALSE(holds_word(object)) << object.substr(0, 400);
  // Nothing was drawn as a picture.
  const std::string images = run_tool("pdfimages -list '" + path + "'").output;
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
}

TEST(ExactHits, HandDrawnMarksStillTakeWhatTheyTouch) {
  const std::string before = text_of(original_path());
  const u32 doc = open_pdf(fixture(kOriginal));
  // The hits' rectangles widened a little, drawn by hand.
  List<PdfRedaction> marks = marks_for(doc, "runtime", true);
  for (PdfRedaction& m : marks) {
    m.hit = false;
    m.rect = PdfNormRect{m.rect.x - 0.002f, m.rect.y - 0.002f, m.rect.w + 0.004f, m.rect.h + 0.004f};
  }
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string path = saved_and_checked(doc, "exact_hits-drawn.pdf");
  const std::string after = text_of(path);
  EXPECT_EQ(after.find("runtime"), std::string::npos) << after;
  EXPECT_LT(after.size(), without(without(before, "run-time"), "runtime").size())
      << "the brackets beside the word go with it";
}

// A page's annotations by subtype and rectangle, with the page number a
// link leads to (0 when it leads nowhere in the file), its URI and its text.
struct Annotation {
  std::string subtype;
  std::vector<double> rect;
  int target = 0;
  std::string uri;
  std::string contents;
  bool operator<(const Annotation& o) const { return rect < o.rect; }
};

std::vector<Annotation> annotations(const std::string& path) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(path.c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  std::map<QPDFObjGen, int> numbers;
  for (std::size_t i = 0; i < pages.size(); ++i) numbers[pages[i].getObjectHandle().getObjGen()] = int(i) + 1;
  std::vector<Annotation> out;
  QPDFObjectHandle annots = pages.at(0).getObjectHandle().getKey("/Annots");
  for (QPDFObjectHandle a : annots.isArray() ? annots.getArrayAsVector() : std::vector<QPDFObjectHandle>{}) {
    if (!a.isDictionary()) continue;
    Annotation found{a.getKey("/Subtype").getName(), {}};
    for (QPDFObjectHandle n : a.getKey("/Rect").getArrayAsVector()) found.rect.push_back(n.getNumericValue());
    QPDFObjectHandle dest = a.getKey("/Dest");
    QPDFObjectHandle action = a.getKey("/A");
    if (action.isDictionary() && action.getKey("/D").isArray()) dest = action.getKey("/D");
    if (dest.isArray() && dest.getArrayNItems() > 0) {
      QPDFObjectHandle target = dest.getArrayItem(0);
      found.target = numbers[target.getObjGen()];
    }
    if (action.isDictionary() && action.getKey("/URI").isString()) found.uri = action.getKey("/URI").getStringValue();
    if (a.getKey("/Contents").isString()) found.contents = a.getKey("/Contents").getUTF8Value();
    out.push_back(found);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ExactHits, LinksOverTheMarksStayUnlessTheirAddressHoldsTheWord) {
  const std::vector<Annotation> before = annotations(original_path());
  ASSERT_EQ(before.size(), 7u);
  const u32 doc = open_pdf(fixture(kOriginal));
  ASSERT_EQ(redact(doc, marks_for(doc, "runtime", true)).action, 0);
  const std::vector<Annotation> after = annotations(saved_and_checked(doc, "exact_hits-links.pdf"));

  // Kept: the links to page 2 (over the bracketed words and over the
  // hyphenated one) and the web address without the word; gone: the web
  // address and the launched file that hold it, the link whose text holds
  // it, and the square (not a link).
  std::vector<Annotation> kept;
  std::copy_if(before.begin(), before.end(), std::back_inserter(kept), [](const Annotation& a) {
    return a.subtype == "/Link" && a.contents.empty() && (a.target == 2 || a.uri == "https://example.org/config.html");
  });
  ASSERT_EQ(kept.size(), 3u);
  ASSERT_EQ(after.size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(after[i].subtype, "/Link");
    ASSERT_EQ(after[i].rect.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(after[i].rect[k], kept[i].rect[k], 0.01) << i;
    EXPECT_EQ(after[i].target, kept[i].target) << i;
    EXPECT_EQ(after[i].uri, kept[i].uri) << i;
  }
}

// Helvetica listed with every width 600: an "i" draws its ink at the left of
// its 6 pt step, so the centre of its step lies beyond the hit's rectangle
// (made of the ink) when it ends the word.
Bytes misplacing_widths() {
  QPDF pdf;
  pdf.emptyPDF();
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += " 600";
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont "
                                                        "/Helvetica /FirstChar 32 /LastChar 126 /Widths [" +
                                                        widths + "] >> >> >>"));
  page.replaceKey("/Contents", pdf.newStream("BT /F1 10 Tf 100 700 Td (wiki, Tsjiri) Tj ET\n"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

TEST(ExactHits, AGlyphItsWidthsPutOutsideTheHitGoesAsUnderAHandDrawnMark) {
  const u32 doc = open_pdf(misplacing_widths());
  const List<PdfRedaction> marks = marks_for(doc, "Tsjiri", true);
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string path = saved_and_checked(doc, "misplacing-widths-redacted.pdf");
  EXPECT_EQ(text_of(path), "wiki,");
  for (const std::string& object : decoded_objects(path)) {
    EXPECT_EQ(object.find("Tsjiri"), std::string::npos) << object.substr(0, 400);
  }
}

// The rule itself, on Courier glyphs 6 pt wide: "Simon Stevin" at
// (100, 700), S 100-106 ... n 124-130, the space 130-136; boxes from 698 to
// 708.
TEST(ExactHits, AHitTakesTheGlyphsWhoseCentreItHolds) {
  const std::string line = "BT /F1 10 Tf 100 700 Td (Simon Stevin) Tj ET";
  const struct {
    const char* what;
    redact::RedactArea area;
    std::size_t removed;
  } cases[] = {
      {"a hit over Simon's ink", {100.5f, 698, 129.5f, 708, true}, 5},
      {"reaching 2.9 pt into the space, it keeps the space", {100.5f, 698, 132.9f, 708, true}, 5},
      {"beginning past the S's centre, it keeps the S", {103.1f, 698, 129.5f, 708, true}, 4},
      {"a hit that holds the centres across the line only", {100.5f, 702, 129.5f, 704, true}, 5},
      {"a hit below the line's middle takes nothing", {100.5f, 690, 129.5f, 702.9f, true}, 0},
      {"drawn by hand, the same box takes the S it touches", {103.1f, 698, 129.5f, 708, false}, 5},
      {"drawn by hand, reaching into the space takes it", {100.5f, 698, 132.9f, 708, false}, 6},
  };
  for (const auto& c : cases) {
    QPDF pdf;
    pdf.emptyPDF();
    const auto cut = redact::cut_content(
        pdf, line,
        QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>"),
        {c.area});
    ASSERT_TRUE(cut) << c.what;
    EXPECT_EQ(cut->removed, c.removed) << c.what;
  }
}

}  // namespace
}  // namespace folvane::test
