// Text recognition and the invisible text layer through the bridge, on
// scans made by the tests, checked against the tesseract command, pdftotext,
// pdffonts, Ghostscript and qpdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ocr/recognition_tools.h"
#include "ocr/scan_fixtures.h"
#include "ocr/scratch_folder.h"
#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::Opt;
using bridge::PdfRecognizedText;
using bridge::PdfRendered;
using bridge::PdfSearchHit;
using bridge::Str;

// These numbers are the bridge's method ids, so they have to match the ones the core dispatches
// on.
constexpr int kAddRecognizedText = 11, kOcrBuiltIn = 31, kOcrPage = 32, kNeedsOcr = 35, kRender = 42, kSave = 46;

const Opt<Str> kDutch = Str("nl");

// A failed save is recorded but doesn't stop the test; the path is returned anyway, and the tool
// that reads it then fails as well.
std::string saved(u32 doc, const ScratchFolder& folder, const std::string& name) {
  const std::string path = folder / name;
  const Reply r = call(kSave, doc, Str(path));
  EXPECT_EQ(r.action, 0) << r.text();
  return path;
}

// The text pdftotext extracts (its complaints about the scans' own content
// left out).
std::string extracted(const std::string& pdf) {
  // Standard error is dropped inside the parentheses, before `run_tool` collects the output, so a
  // warning can't be counted as extracted words.
  return run_tool("(pdftotext -enc UTF-8 '" + pdf + "' - 2>/dev/null)").output;
}

// The page at the recognition size, as the tesseract command reads it.
std::vector<ToolWord> tool_words_on_render(u32 doc, const ScratchFolder& folder, u32 width, u32 height) {
  // The bridge renders page 0 at the size recognition uses, so the command sees the same pixels
  // and its words and boxes can be compared one to one.
  const PdfRendered image = answer<PdfRendered>(call(kRender, doc, u32{0}, width, height));
  const std::string png = folder / "render.png";
  EXPECT_TRUE(write_png(png, image, 300));
  return tesseract_words(png, "nld");
}

// Every word box of the tesseract command is covered by a word of the page
// (bridge id 36) with an intersection over union of at least 0.5.
void expect_boxes_agree(u32 doc, const std::vector<ToolWord>& tool, double width, double height) {
  // The check runs from the command's words to the page's words. Extra words on the page wouldn't
  // be noticed here, so callers compare the counts as well.
  const auto hits = answer<List<PdfSearchHit>>(call(kPageWords, doc, u32{0}));
  ASSERT_FALSE(hits.empty());
  for (const ToolWord& w : tool) {
    double best = 0;
    for (const PdfSearchHit& hit : hits) {
      for (const bridge::PdfNormRect& r : hit.rects) {
        // The command's boxes are in pixels; dividing by the render size turns them into the
        // fractions of the page that the bridge's rectangles use. Intersection over union is 1 for
        // equal boxes and 0 for separate ones.
        best = std::max(best, iou(w.left / width, w.top / height, w.width / width, w.height / height, r.x, r.y, r.w,
                                  r.h));
      }
    }
    EXPECT_GE(best, 0.5) << w.text;
  }
}

TEST(RecognitionBridge, BuiltIn) {
  EXPECT_TRUE(core().call_sync(kOcrBuiltIn, CoreHarness::args()).value<bool>());
}

TEST(RecognitionBridge, UprightScanBecomesSearchableAndLooksTheSame) {
  ScratchFolder folder;
  const std::string scan = make_scan(folder.path(), "upright");
  ASSERT_FALSE(scan.empty());
  const u32 doc = open_pdf(read_file(scan));
  EXPECT_TRUE(answer<bool>(call(kNeedsOcr, doc, u32{0})));

  // An A4 page of 595 by 842 points at 300 dots per inch gives 595 * 300 / 72 = 2479 and 842 * 300
  // / 72 = 3508 pixels.
  const std::vector<ToolWord> tool = tool_words_on_render(doc, folder, 2479, 3508);
  ASSERT_GT(tool.size(), 40u);
  // The answer is the number of words placed, so equality means no recognised word was lost on its
  // way into the layer.
  EXPECT_EQ(answer<u32>(call(kOcrPage, doc, u32{0}, kDutch)), tool.size());
  EXPECT_FALSE(answer<bool>(call(kNeedsOcr, doc, u32{0})));
  expect_boxes_agree(doc, tool, 2479, 3508);

  const std::string out = saved(doc, folder, "searchable.pdf");
  // The comparison includes the order, so the layer has to be written in reading order.
  EXPECT_EQ(words_of(extracted(out)), texts_of(tool));
  const ToolResult fonts = run_tool("pdffonts '" + out + "'");
  EXPECT_NE(fonts.output.find("Helvetica"), std::string::npos) << fonts.output;
  // The three "no" columns say that the font isn't embedded, isn't a subset and has no Unicode
  // map. Extraction therefore rests on WinAnsi alone, which limits the characters the layer can
  // hold.
  EXPECT_NE(fonts.output.find("Type 1            WinAnsi          no  no  no"), std::string::npos) << fonts.output;
  const ToolResult check = run_tool("qpdf --check '" + out + "'");
  EXPECT_EQ(check.status, 0) << check.output;

  // Ghostscript writes raw PPM, which is uncompressed, so equal files mean equal pixels. It is a
  // renderer independent of the core that wrote the layer.
  const auto render = [&](const std::string& pdf, const std::string& ppm) {
    const ToolResult r = run_tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r60 -sOutputFile='" + ppm + "' '" +
                                  pdf + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    return read_file(ppm);
  };
  const bridge::Bytes before = render(scan, folder / "before.ppm");
  EXPECT_FALSE(before.empty());
  EXPECT_TRUE(before == render(out, folder / "after.ppm")) << "the text layer shows";

  // Opening the saved file again shows that the text is in the file and not just in the open
  // document's state.
  const u32 reopened = open_pdf(read_file(out));
  EXPECT_FALSE(answer<bool>(call(kNeedsOcr, reopened, u32{0})));
}

// The lines of `tesseract <png> - -l nld` (its plain text), without blank ones.
std::vector<std::string> tool_lines(const std::string& png) {
  // The thread limit keeps tesseract's OpenMP code on a single thread.
  const ToolResult r = run_tool("(OMP_THREAD_LIMIT=1 tesseract '" + png + "' - -l nld 2>/dev/null)");
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) {
    // Tesseract ends a page with a form feed, so a line holding just spaces and form feeds counts
    // as blank.
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The recognised text reads as the scan does: pdftotext gives every line the
// tesseract command reads, as one line with its words apart, and a search
// finds two words of a line together.
TEST(RecognitionBridge, WordsKeepTheirSpacesAndLinesTheirBreaks) {
  ScratchFolder folder;
  const std::string scan = make_scan(folder.path(), "invoice");
  ASSERT_FALSE(scan.empty());
  const u32 doc = open_pdf(read_file(scan));
  const PdfRendered image = answer<PdfRendered>(call(kRender, doc, u32{0}, u32{2479}, u32{3508}));
  ASSERT_TRUE(write_png(folder / "render.png", image, 300));
  const std::vector<std::string> lines = tool_lines(folder / "render.png");
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(answer<u32>(call(kOcrPage, doc, u32{0}, kDutch)), 23u);

  // The added line feed lets the first line match the same pattern as the others, which asks for a
  // line feed on both sides and so proves that the line stands alone.
  const std::string text = "\n" + extracted(saved(doc, folder, "invoice.pdf"));
  for (const std::string& line : lines) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << text;
  EXPECT_NE(text.find("\nIBAN voor de betaling: NL91 ABNA 0417 1643 00\n"), std::string::npos) << text;
  // Each phrase spans a space between separately recognised words; one hit shows that the space
  // can be searched and that the words weren't placed twice.
  for (const char* phrase : {"NL91 ABNA", "IBAN voor", "Pieter de Vries"}) {
    const auto hits = answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, std::string(phrase), false));
    EXPECT_EQ(hits.size(), 1u) << phrase;
  }
}

TEST(RecognitionBridge, SidewaysStoredScanIsRecognisedAsShown) {
  ScratchFolder folder;
  const std::string scan = make_scan(folder.path(), "rotated");
  ASSERT_FALSE(scan.empty());
  const u32 doc = open_pdf(read_file(scan));
  // The render is upright although the scan is stored sideways, so boxes are compared as the
  // reader sees the page. A layer that ignored the rotation would fail the overlap check.
  const std::vector<ToolWord> tool = tool_words_on_render(doc, folder, 2479, 3508);
  ASSERT_GT(tool.size(), 40u);
  EXPECT_EQ(answer<u32>(call(kOcrPage, doc, u32{0}, kDutch)), tool.size());
  expect_boxes_agree(doc, tool, 2479, 3508);
  EXPECT_EQ(words_of(extracted(saved(doc, folder, "rotated.pdf"))), texts_of(tool));
}

TEST(RecognitionBridge, BlankScanAddsNothing) {
  ScratchFolder folder;
  const std::string scan = make_scan(folder.path(), "blank");
  ASSERT_FALSE(scan.empty());
  const u32 doc = open_pdf(read_file(scan));
  // Finding no words is a normal answer of 0, not an error, and the page can still be saved.
  EXPECT_EQ(answer<u32>(call(kOcrPage, doc, u32{0}, kDutch)), 0u);
  EXPECT_TRUE(words_of(extracted(saved(doc, folder, "blank.pdf"))).empty());
}

TEST(RecognitionBridge, DutchMissingUsesTheUsersEnglish) {
  ScratchFolder folder;
  const std::string scan = make_scan(folder.path(), "upright");
  ASSERT_FALSE(scan.empty());
  ScratchFolder data;
  // The folder offers English alone, through a link to the installed data, so a request for Dutch
  // can't be met from it.
  std::filesystem::create_symlink("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata", data / "eng.traineddata");
  ScopedEnv prefix("TESSDATA_PREFIX", data.path().c_str());
  // A null value unsets the variable. The three that rank above LANG must be gone, or the
  // machine's own settings would decide the fallback language.
  ScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
      lang("LANG", "en_US.UTF-8");
  const u32 doc = open_pdf(read_file(scan));
  // Just a lower bound is checked, as the English data needn't split this page into the same words
  // as the Dutch data.
  EXPECT_GT(answer<u32>(call(kOcrPage, doc, u32{0}, kDutch)), 40u);
}

TEST(RecognitionBridge, NoLanguageInstalled) {
  ScratchFolder data;
  ScopedEnv prefix("TESSDATA_PREFIX", data.path().c_str());
  const u32 doc = open_pdf(text_pdf({{""}}));
  // A supported tag, no tag and a tag that isn't in the table all end in the same message when the
  // folder holds no data.
  for (const Opt<Str>& language : {kDutch, Opt<Str>(), Opt<Str>("../nld")}) {
    EXPECT_EQ(error_of(call(kOcrPage, doc, u32{0}, language)),
              "PDF-fout: op deze computer is geen OCR-taal geïnstalleerd. Installeer de Nederlandse taalgegevens voor "
              "tekstherkenning (pakket tesseract-ocr-nld)");
  }
}

// Spaces don't count: "abcd efgh ijkl mno" is 18 characters long but has 15 letters, so it still
// needs recognition. The limit lies between the first two rows, with 15 and 16 letters.
TEST(RecognitionBridge, NeedsRecognitionBelowSixteenCharacters) {
  struct Case {
    const char* content;
    bool needs;
  } cases[] = {
      {"BT /F1 12 Tf 72 700 Td (abcdefghijklmno) Tj ET", true},
      {"BT /F1 12 Tf 72 700 Td (abcdefghijklmnop) Tj ET", false},
      {"BT /F1 12 Tf 72 700 Td (abcd efgh ijkl mno) Tj ET", true},
      {"BT /F1 12 Tf 72 700 Td (        ) Tj ET", true},
      {"", true},
      // outside the page's rectangle in page space: not counted
      {"BT /F1 12 Tf 700 700 Td (abcdefghijklmnopqrstuvwxyz) Tj ET", true},
  };
  for (const Case& c : cases) {
    const u32 doc = open_pdf(text_pdf({{c.content}}));
    EXPECT_EQ(answer<bool>(call(kNeedsOcr, doc, u32{0})), c.needs) << c.content;
  }
}

TEST(RecognitionBridge, PageAndDocumentErrors) {
  const u32 doc = open_pdf(text_pdf({{""}}));
  // Pages count from 0, so index 1 is the first missing one in a document of one page, and the
  // message repeats the index as it was given.
  EXPECT_EQ(error_of(call(kNeedsOcr, doc, u32{1})), "pagina 1 bestaat niet");
  EXPECT_EQ(error_of(call(kOcrPage, doc, u32{1}, kDutch)), "pagina 1 bestaat niet");
  EXPECT_EQ(error_of(call(kAddRecognizedText, doc, u32{1}, List<PdfRecognizedText>{{"x", 0, 0, 0.1f, 0.1f}})),
            "pagina 1 bestaat niet");
  EXPECT_EQ(error_of(call(kNeedsOcr, u32{77}, u32{0})), "onbekend document (77)");
  EXPECT_EQ(error_of(call(kOcrPage, u32{77}, u32{0}, kDutch)), "onbekend document (77)");
  // Even an empty word list gets the error, so the document is looked up before the call can
  // finish for lack of work.
  EXPECT_EQ(error_of(call(kAddRecognizedText, u32{77}, u32{0}, List<PdfRecognizedText>{})), "onbekend document (77)");
}

// A locked document is refused before anything else: even a page that does
// not exist gets the lock's text, so neither the size nor a render was asked.
TEST(RecognitionBridge, LockedDocumentsAreRefusedFirst) {
  struct Case {
    bridge::PdfLock lock;
    const char* text;
  } cases[] = {
      {bridge::PdfLock::sealed, "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd"},
      {bridge::PdfLock::signOnly, "PDF-fout: dit document is vergrendeld: je kunt alleen nog een handtekening zetten"},
  };
  for (const Case& c : cases) {
    const u32 doc = open_pdf(text_pdf({{""}}));
    // The lock is raised after opening, on a document that is otherwise fine, so the lock alone
    // causes the refusal.
    core().call_sync(kRaiseLock, CoreHarness::args(doc, c.lock));
    EXPECT_EQ(error_of(call(kOcrPage, doc, u32{5}, kDutch)), c.text);
    EXPECT_EQ(error_of(call(kAddRecognizedText, doc, u32{0}, List<PdfRecognizedText>{{"woord", 0.1f, 0.1f, 0.2f, 0.05f}})),
              c.text);
    // Asking whether a page needs recognition only reads, so a lock doesn't block it; the answer
    // stays true because neither refused call added text.
    EXPECT_TRUE(answer<bool>(call(kNeedsOcr, doc, u32{0}))) << "nothing was written";
  }
}

TEST(RecognitionBridge, GivenWordsBecomeExtractableText) {
  ScratchFolder folder;
  const u32 doc = open_pdf(text_pdf({{""}}));
  EXPECT_EQ(answer<u32>(call(kAddRecognizedText, doc, u32{0}, List<PdfRecognizedText>{})), 0u);
  // Three of the five can be placed. "naïef" is kept whole, the arrow drops out of the second
  // word, and the dash loses its spaces. The Greek word has no character the font can encode, and
  // "klein" is 0.4 point wide on a 595-point page, under the half-point minimum.
  const List<PdfRecognizedText> words = {
      {"naïef", 0.1f, 0.1f, 0.2f, 0.03f},
      {"links\xE2\x86\x92rechts", 0.4f, 0.1f, 0.3f, 0.03f},
      {"\xCE\xB1\xCE\xB2\xCE\xB3", 0.1f, 0.2f, 0.2f, 0.03f},
      {" \xE2\x80\x93 ", 0.1f, 0.3f, 0.05f, 0.03f},
      {"klein", 0.1f, 0.4f, 0.4f / 595.0f, 0.03f},
  };
  EXPECT_EQ(answer<u32>(call(kAddRecognizedText, doc, u32{0}, words)), 3u);
  std::vector<std::string> found = words_of(extracted(saved(doc, folder, "words.pdf")));
  // Sorting removes any dependence on extraction order; by bytes, "l" comes before "n" and the
  // dash's first byte, E2, comes last.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"linksrechts", "naïef", "\xE2\x80\x93"}));
}

}  // namespace
}  // namespace folvane::test
