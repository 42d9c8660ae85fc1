// The find behind redaction marks (id 21) finds every occurrence the search
// panel (id 50) finds, by the same rules: a whole word has no word character
// on either side, whatever punctuation stands there, and a word hyphenated
// across a line break is one word. Once the marks are redacted neither the
// search, nor pdftotext, nor any object of the file holds the word; the
// longer words a whole-word search leaves stay. A letter set off the line
// right after a word (a subscript, a superscript), or a word a gap
// separates where the page has no space, stands apart from it, as a reader
// and pdftotext see it.
#include <qpdf/QPDFObjectHandle.hh>

#include <regex>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

using bridge::PdfSearchHit;

List<PdfSearchHit> search_page(u32 doc, const std::string& query, bool whole_words) {
  return answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, Str(query), whole_words));
}

bool overlap(const PdfNormRect& a, const PdfNormRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// "runtime" as a whole word, in any case; and the first half of the
// hyphenated one, which ends its line.
bool holds_runtime(const std::string& text) {
  static const std::regex word("(^|[^a-z0-9_])runtime($|[^a-z0-9_])|run-(\\s|\\)|$)", std::regex::icase);
  return std::regex_search(text, word);
}

TEST(WholeWordMarks, FindWhatTheSearchFindsBesidePunctuationAndAcrossAHyphen) {
  const Bytes original = fixture("word-beside-punctuation");
  const u32 doc = open_pdf(original);
  const struct {
    bool whole_words;
    std::size_t hits;
  } cases[] = {
      // Beside [ ] ( ) ^ \ " ' - , . on both sides, alone, and across the break.
      {true, 13},
      // And inside runtimes, xruntime, runtime_x and runtime2.
      {false, 17},
  };
  for (const auto& c : cases) {
    const List<PdfSearchHit> searched = search_page(doc, "runtime", c.whole_words);
    EXPECT_EQ(searched.size(), c.hits) << c.whole_words;
    const auto found = answer<List<PdfTextHit>>(call(kFindText, doc, Str("runtime"), c.whole_words));
    for (const PdfSearchHit& hit : searched) {
      for (const PdfNormRect& r : hit.rects) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const PdfTextHit& f) { return overlap(f.rect, r); }))
            << "no mark over " << hit.before << "[" << hit.match << "]" << hit.after << " (" << c.whole_words << ")";
      }
    }
  }

  ASSERT_EQ(redact(doc, marks_for(doc, "runtime", true)).action, 0);
  const std::string path = saved_and_checked(doc, "word-beside-punctuation-redacted.pdf");

  const u32 saved = open_pdf(read_file(path));
  EXPECT_EQ(search_page(saved, "runtime", true).size(), 0u);
  EXPECT_EQ(search_page(saved, "runtime", false).size(), 4u) << "the longer words stay";
  const std::string text = run_tool("pdftotext '" + path + "' -").output;
  EXPECT_FALSE(holds_runtime(text)) << text;
  EXPECT_NE(text.find("runtimes xruntime runtime_x runtime2"), std::string::npos) << text;
  EXPECT_NE(text.find("van het programma."), std::string::npos) << text;
  for (const std::string& object : decoded_objects(path)) {
    EXPECT_FALSE(holds_runtime(object)) << object.substr(0, 400);
  }
}

// A line of Helvetica at 10 points: `shown`, content operators drawing it.
Bytes line_of(const std::string& shown) {
  return one_page(helvetica_page(), "BT /F1 10 Tf 72 700 Td " + shown + " ET");
}

TEST(WholeWordMarks, LettersSetApartStandApartFromTheWordBefore) {
  const struct {
    const char* name;
    std::string shown;  // drawn right after the word, with no space
    const char* word;
    bool found;  // as a whole word (a hit across two pieces gives a mark on each)
    std::vector<std::string> kept;
  } cases[] = {
      // TeX's subscript: smaller, lowered by a sixth of the line's height.
      {"subscript", "(de CRC) Tj /F1 7 Tf -1.5 Ts (u) Tj /F1 10 Tf 0 Ts ( van M) Tj", "CRC", true, {"de", "u", "van M"}},
      {"footnote mark", "(klant Jansen) Tj /F1 6 Tf 4 Ts (1) Tj /F1 10 Tf 0 Ts ( zegt) Tj", "Jansen", true, {"klant", "1", "zegt"}},
      // Two words a gap separates with no space between: Ghostscript sets a
      // justified line in pieces, each placed from the one before, and one
      // piece is the last letter of a word and the first of the next, the
      // gap its character spacing. PDFium puts no space there.
      {"gap", "(the invoke) Tj 45.58 0 Td 2.5 Tc (dc) Tj 13.06 0 Td 0 Tc (ommand. The) Tj", "command", true,
       {"invoked", "The"}},
      // Small capitals share the line: one word.
      {"small capitals", "(de J) Tj /F1 7 Tf (ANSEN) Tj /F1 10 Tf ( zegt) Tj", "J", false, {}},
      // Letters of one size a little off the line (a scan's text layer).
      {"jitter", "(de Jan) Tj 1 Ts (sen) Tj 0 Ts ( zegt) Tj", "Jan", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 doc = open_pdf(line_of(c.shown));
    const List<PdfRedaction> marks = marks_for(doc, c.word, true);
    ASSERT_EQ(!marks.empty(), c.found);
    if (!c.found) continue;
    // The word goes; the script after it stays.
    ASSERT_EQ(redact(doc, marks).action, 0);
    const std::string text = run_tool("pdftotext '" + saved_and_checked(doc, std::string("off-line-") + c.name + ".pdf") +
                                      "' -")
                                 .output;
    EXPECT_EQ(text.find(c.word), std::string::npos) << text;
    for (const std::string& kept : c.kept) EXPECT_NE(text.find(kept), std::string::npos) << kept << " went:\n" << text;
  }
}

}  // namespace
}  // namespace folvane::test
