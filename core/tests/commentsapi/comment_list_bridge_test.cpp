// Bridge id 27: which annotations are comments and how each is reported.
#include <gtest/gtest.h>

#include "commentsapi/comment_calls.h"
#include "fixtures/tool_run.h"

namespace folvane::test {
namespace {

// One annotation per row; `listed` false: not a comment.
struct Row {
  // The row's place in rows() is also the annotation's place in /Annots, so a row put in between
  // shifts the index expected of those behind it.
  std::string annot;
  bool listed;
  // Compared exactly: spaces around a visible text stay, as " ok " shows, and a note without
  // readable text expects an empty string.
  std::string text = "";
  Opt<Str> author = {};
  Opt<Str> date = {};
  // True for /Text; the listed markup and drawing subtypes set it to false.
  bool note = true;
  Opt<Str> name = {};
  // What follows the token in /NM, or the state in a state reply. "trel-re:1a:x:y" gives "x:y",
  // later colons included; "folvane-re:1a:" gives an empty string, which is not the same as no
  // value.
  Opt<Str> in_reply_to = {};
  // "folvane-st:1a:Completed:abc" gives "Completed"; "folvane-st:1a" stops too early and gives
  // neither a state nor a parent.
  Opt<Str> state = {};
  // The rows share one rectangle; the one with its /Rect corners swapped must come out the same.
  bridge::PdfNormRect rect = fractions(100, 700, 120, 720);
};

// Pastes the entries unescaped into the dictionary text, so callers write PDF syntax themselves:
// names with their slash, strings in parentheses or hex.
std::string note(const std::string& entries, const char* subtype = "/Text", const char* rect = "[100 700 120 720]") {
  return std::string("<< /Type /Annot /Subtype ") + subtype + " /Rect " + rect + " " + entries + " >>";
}

// Built once, on the first call. In these rows a /Text note is listed even when empty, highlights
// and shapes need a text with something visible in it, and links, free text, popups and widgets
// stay out whatever they contain.
const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {note("/F 2 /Contents (verborgen)", "/Highlight"), false},
      {note(""), true},
      {note("/Contents (link)", "/Link"), false},
      {note("/Contents (vrije tekst)", "/FreeText"), false},
      {note("/Contents (popup)", "/Popup"), false},
      {note("/Contents (   )", "/Highlight"), false},
      {note("/Contents <FEFF00A020002003>", "/Underline"), false},  // Unicode white space only
      {note("/Contents ( ok )", "/Highlight"), true, " ok ", {}, {}, false},
      {note("/Contents (vierkant)", "/Square"), true, "vierkant", {}, {}, false},
      {note("/Contents (inkt)", "/Ink"), true, "inkt", {}, {}, false},
      {note("/Contents (lijn)", "/Line"), true, "lijn", {}, {}, false},
      {note("/Contents (widget)", "/Widget"), false},
      {note("/T (   )"), true},
      {note("/T ( Anna )"), true, "", Str(" Anna ")},
      {note("/T /Anna"), true},  // a name object is no text
      {note("/M () /CreationDate (D:20240305)"), true, "", {}, Str("05-03-2024")},
      {note("/M (gisteren) /CreationDate (D:20240305)"), true, "", {}, Str("gisteren")},
      {note("/M (D:20261213184500Z00'00')"), true, "", {}, Str("13-12-2026 18:45 UTC")},
      {note("/CreationDate (D:20240305143000+01'00')"), true, "", {}, Str("05-03-2024 14:30 (UTC+01:00)")},
      {note("/NM (folvane-st:1a:Completed:abc)"), true, "", {}, {}, true, Str("folvane-st:1a:Completed:abc"),
       Str("abc"), Str("Completed")},
      {note("/NM (folvane-st:1a)"), true, "", {}, {}, true, Str("folvane-st:1a")},
      {note("/NM (folvane-re:1a:)"), true, "", {}, {}, true, Str("folvane-re:1a:"), Str("")},
      {note("/NM (trel-re:1a:x:y)"), true, "", {}, {}, true, Str("trel-re:1a:x:y"), Str("x:y")},
      {note("/NM (trel-st:9:None:p)"), true, "", {}, {}, true, Str("trel-st:9:None:p"), Str("p"), Str("None")},
      {note("/NM (folvane-RE:1a:abc)"), true, "", {}, {}, true, Str("folvane-RE:1a:abc")},
      {note("/NM ()"), true},
      {note("/NM /abc"), true},
      {note("/Contents <FEFFD800>"), true},  // an unpaired surrogate reads as empty
      {note("/Contents <FEFFD800>", "/StrikeOut"), false},
      {note("/Contents (omgekeerd)", "/Text", "[120 720 100 700]"), true, "omgekeerd"},
      {note("/Contents (D\\351j\\340)"), true, "D\xC3\xA9j\xC3\xA0"},
  };
  return r;
}

// Walks the rows and the returned list side by side: i moves with each row, at only when a row is
// listed. Row 0 is hidden, so row 1 is compared with list[0], whose index must be 1.
TEST(CommentList, EveryRowAsTheRulesSay) {
  AnnotPage page;
  // The rows go on one page together, so skipped annotations still take up an index.
  for (const Row& row : rows()) page.annots.push_back(row.annot);
  const u32 doc = open_pdf(comment_pdf({page}));
  const std::vector<PdfComment> list = list_comments(doc, 0);

  std::size_t at = 0;
  for (std::size_t i = 0; i < rows().size(); ++i) {
    const Row& row = rows()[i];
    if (!row.listed) {
      // A skipped row must not turn up as the next entry; at the end of the list there is no entry
      // left to compare.
      if (at < list.size()) {
        EXPECT_NE(list[at].index, i) << row.annot;
      }
      continue;
    }
    // Fatal, because the next line indexes the list.
    ASSERT_LT(at, list.size()) << row.annot;
    const PdfComment& c = list[at++];
    EXPECT_EQ(c.index, i) << row.annot;
    EXPECT_EQ(c.text, row.text) << row.annot;
    EXPECT_EQ(c.author, row.author) << row.annot;
    EXPECT_EQ(c.date, row.date) << row.annot;
    EXPECT_EQ(c.isNote, row.note) << row.annot;
    EXPECT_EQ(c.name, row.name) << row.annot;
    EXPECT_EQ(c.inReplyTo, row.in_reply_to) << row.annot;
    EXPECT_EQ(c.state, row.state) << row.annot;
    expect_rect(c.rect, row.rect.x, row.rect.y, row.rect.w, row.rect.h, row.annot);
  }
  // Catches entries beyond the last listed row.
  EXPECT_EQ(at, list.size());
}

TEST(CommentList, HiddenFirstAnnotationKeepsTheIndexOfTheNext) {
  // The braces stand, from the outside in, for the pages, one page and its annotations.
  const u32 doc = open_pdf(comment_pdf({{{note("/F 2 /Contents (weg)", "/Highlight"), note("/Contents (zichtbaar)")}}}));
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].index, 1u);
  EXPECT_EQ(list[0].text, "zichtbaar");
}

// The same /Rect on pages that differ in box and rotation: the answer is relative to the page as
// it is shown, not to the PDF origin.
TEST(CommentList, RectanglesFollowTheBoxAndTheRotation) {
  struct Case {
    AnnotPage page;
    bridge::PdfNormRect expected;
  };
  const std::string a = note("", "/Text", "[100 700 120 720]");
  // With the box starting at (50, 100) the corner (100, 700) lies at (50, 600) within the page. A
  // box with its corners swapped counts as the same page.
  const Case cases[] = {
      {{{a}, "[0 0 595 842]"}, fractions(100, 700, 120, 720)},
      {{{a}, "[50 100 645 942]"}, fractions(50, 600, 70, 620)},
      {{{a}, "[595 842 0 0]"}, fractions(100, 700, 120, 720)},
      // Shown turned a quarter clockwise: 842 wide, 595 high.
      {{{a}, "[0 0 595 842]", 90}, {700.0f / 842, 100.0f / 595, 20.0f / 842, 20.0f / 595}},
  };
  for (const Case& c : cases) {
    const u32 doc = open_pdf(comment_pdf({c.page}));
    const auto list = list_comments(doc, 0);
    ASSERT_EQ(list.size(), 1u) << c.page.media_box;
    expect_rect(list[0].rect, c.expected.x, c.expected.y, c.expected.w, c.expected.h,
                c.page.media_box + " /Rotate " + std::to_string(c.page.rotate));
  }
}

TEST(CommentList, ErrorsAndALockedDocumentStillLists) {
  const u32 doc = open_pdf(comment_pdf({{{note("/Contents (een)")}}}));
  // Pages count from 0, so 1 is the first index past this one-page document, and the message
  // repeats the index as it was given.
  EXPECT_EQ(error_of(call(kListComments, doc, u32{1})), "pagina 1 bestaat niet");
  EXPECT_EQ(error_of(call(kListComments, u32{9999}, u32{0})), "onbekend document (9999)");
  // A raised lock does not stop the list from being read.
  core().call_sync(kRaiseLock, CoreHarness::args(doc, bridge::PdfLock::sealed));
  EXPECT_EQ(list_comments(doc, 0).size(), 1u);
}

TEST(CommentList, ReportlabPage) {
  // A page as another producer writes it, with its own note and link.
  const std::string path = scratch_path("reportlab.pdf");
  // The Python code uses single quotes only, since the shell holds it in double quotes; the path
  // arrives as argv[1].
  const ToolResult made = run_tool(
      "/usr/bin/python3 -c \"import sys\n"
      "from reportlab.pdfgen import canvas\n"
      "c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))\n"
      "c.drawString(72, 720, 'Rapport')\n"
      "c.linkURL('https://example.invalid', (72, 700, 200, 715))\n"
      "c.textAnnotation('Graag nakijken', Rect=(100, 600, 120, 620), T='(Els)')\n"
      "c.save()\" '" + path + "'");
  ASSERT_EQ(made.status, 0) << made.output;
  const u32 doc = open_pdf(read_file(path));
  const auto list = list_comments(doc, 0);
  // The link annotation on the page is not counted.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "Graag nakijken");
  EXPECT_EQ(list[0].author, Opt<Str>("Els"));
  EXPECT_TRUE(list[0].isNote);
  // Fractions run from the top left while /Rect runs from the bottom left, so y comes from the
  // upper edge: 1 - 620/842 is about 0.264.
  expect_rect(list[0].rect, 100.0f / 595, 1 - 620.0f / 842, 20.0f / 595, 20.0f / 842, "reportlab");
}

}  // namespace
}  // namespace folvane::test
