// Bridge ids 7, 30, 53 and 17: add, move, set text and delete, with the
// document's lock checked first.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <chrono>
#include <ctime>

#include "commentsapi/comment_calls.h"
#include "fixtures/tool_run.h"

namespace folvane::test {
namespace {

std::string note(const std::string& entries, const char* subtype = "/Text", const char* rect = "[100 700 120 720]") {
  return std::string("<< /Type /Annot /Subtype ") + subtype + " /Rect " + rect + " " + entries + " >>";
}

// The position is that of the note's top-left corner, as fractions of the displayed page measured
// from its top left. The index is passed on as u32 and the text as Str, the types the bridge call
// expects.
PdfComment add(u32 doc, u32 page, float x, float y, const std::string& text, Opt<Str> author = {}) {
  return answer<PdfComment>(call(kAddComment, doc, page, x, y, Str(text), author));
}

// The /Rect of annotation `index` of the first page in the saved document.
std::vector<double> saved_rect(u32 doc, int index) {
  // Reads the rectangle with qpdf from the saved bytes, so the check does not depend on the core's
  // own list. QPDF keeps using the buffer it is given, so the bytes must outlive the document;
  // they are declared first for that reason.
  const Bytes bytes = saved_bytes(doc);
  QPDF pdf;
  pdf.processMemoryFile("saved", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  QPDFObjectHandle annot = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Annots")
                               .getArrayItem(index);
  std::vector<double> r;
  for (QPDFObjectHandle v : annot.getKey("/Rect").getArrayAsVector()) r.push_back(v.getNumericValue());
  return r;
}

// Today in UTC and in the day-month-year form of the list, for comparison with the start of a
// listed date.
std::string today_display() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d-%m-%Y", &utc);
  return buf;
}

TEST(CommentAdd, ClampedPositionsAndWhatIsListed) {
  struct Case {
    float x, y;
    std::vector<double> rect;  // left, bottom, right, top in points
  };
  // The page is 595 by 842 points and a new note 20 by 20. At (1, 1) the left edge would be 595
  // and is held back to 575, and the bottom stops at 0. At (-0.3, 0.5) the left becomes 0 and the
  // top lies at 842 - 421 = 421.
  const Case cases[] = {
      {1, 1, {575, 0, 595, 20}},
      {-0.3f, 0.5f, {0, 401, 20, 421}},
      {0.5f, -2, {297.5, 822, 317.5, 842}},
      {0, 0, {0, 822, 20, 842}},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, so that the added note is annotation 0 in the saved file.
    const u32 doc = open_pdf(comment_pdf({{}}));
    const PdfComment added = add(doc, 0, c.x, c.y, "Hallo");
    const std::vector<double> r = saved_rect(doc, 0);
    ASSERT_EQ(r.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.rect[i], 0.01) << c.x << "," << c.y << " #" << i;
    // The list counts from the top of the page and the file from the bottom, hence 1 minus the top
    // edge.
    expect_rect(added.rect, static_cast<float>(c.rect[0] / 595), static_cast<float>(1 - c.rect[3] / 842), 20.0f / 595,
                20.0f / 842, "add");
  }
}

TEST(CommentAdd, RotatedPageClampsToTheDisplayedSize) {
  // An A4 page shown turned a quarter: the note's top-left corner at (1, 1)
  // is clamped so that the note ends at the displayed bottom-right corner.
  const u32 doc = open_pdf(comment_pdf({{{}, "[0 0 595.28 841.89]", 90}}));
  const PdfComment added = add(doc, 0, 1, 1, "Gedraaid");
  const std::vector<double> r = saved_rect(doc, 0);
  ASSERT_EQ(r.size(), 4u);
  // With a quarter turn, the corner shown at the bottom right is the top right corner in user
  // space. Both high coordinates therefore reach the page size there.
  const double expected[] = {575.28, 821.89, 595.28, 841.89};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], expected[i], 0.01) << i;
  EXPECT_NEAR(added.rect.x + added.rect.w, 1, 1e-5);
  EXPECT_NEAR(added.rect.y + added.rect.h, 1, 1e-5);
  // The page is shown 841.89 wide, so the width of 20 points is divided by the page's height in
  // user space.
  EXPECT_NEAR(added.rect.w, 20 / 841.89, 1e-5);
}

TEST(CommentAdd, TheNewNoteAsTheListReportsIt) {
  const u32 doc = open_pdf(comment_pdf({{{note("/Contents (eerst)"), note("/Contents (link)", "/Link")}}}));
  struct Case {
    std::string text;
    Opt<Str> author, listed_author;
  };
  // An author of spaces alone is listed as none, but spaces around a real name or text are kept
  // and not trimmed.
  const Case cases[] = {
      {"Hallo", Str("   "), {}},
      {"", Str(" Anna "), Str(" Anna ")},
      {" met spaties ", {}, {}},
      {"Caf\xC3\xA9 \xF0\x9F\x98\x80", Str("Bj\xC3\xB6rn"), Str("Bj\xC3\xB6rn")},
  };
  // The index counts every annotation on the page. The link takes number 1 although it is no
  // comment, so the first new note gets 2.
  u32 expected_index = 2;
  for (const Case& c : cases) {
    const PdfComment added = add(doc, 0, 0.5f, 0.5f, c.text, c.author);
    EXPECT_EQ(added.index, expected_index++);
    EXPECT_EQ(added.text, c.text);
    EXPECT_EQ(added.author, c.listed_author);
    EXPECT_TRUE(added.isNote);
    // A new note gets no name yet; it is given one when a reply first needs to point to it.
    EXPECT_FALSE(added.name || added.inReplyTo || added.state);
    ASSERT_TRUE(added.date);
    EXPECT_TRUE(added.date->starts_with(today_display())) << *added.date;
    EXPECT_TRUE(added.date->ends_with(" UTC")) << *added.date;
    const auto list = list_comments(doc, 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().index, added.index);
    EXPECT_EQ(list.back().text, c.text);
  }
  // Written with the comment colour and the zero-offset date form.
  const std::string saved = to_text(saved_bytes(doc));
  EXPECT_NE(saved.find("Z00'00'"), std::string::npos);
  EXPECT_EQ(error_of(call(kAddComment, doc, u32{1}, 0.5f, 0.5f, Str("x"), Opt<Str>{})), "pagina 1 bestaat niet");
  // Clamping cannot bring NaN to a place on the page, so it is refused, unlike numbers outside the
  // range.
  EXPECT_EQ(error_of(call(kAddComment, doc, u32{0}, NAN, 0.5f, Str("x"), Opt<Str>{})),
            "PDF-fout: ongeldige positie of maat");
}

TEST(CommentMove, NoteWithItsRepliesFlushWithTheCorner) {
  const char* old = "/M (D:20200101000000Z00'00')";
  // Four notes of which the first three form one thread, tied by names alone. The replies have
  // other rectangles than their parent, one of them just 5 by 5, to show that they take over the
  // parent's new rectangle whole.
  const u32 doc = open_pdf(comment_pdf({{{
      note(std::string("/NM (abc) /Contents (notitie) ") + old, "/Text", "[100 700 150 730]"),
      note(std::string("/NM (folvane-re:1:abc) /Contents (reactie) ") + old),
      note(std::string("/NM (folvane-st:1:Completed:abc) ") + old, "/Text", "[0 0 5 5]"),
      note(std::string("/NM (anders) /Contents (los) ") + old),
  }}}));
  ASSERT_EQ(answer<Unit>(call(kMoveComment, doc, u32{0}, u32{0}, 1.0f, 1.0f)), Unit{});
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    // The parent's own size counts for the clamp: 595 - 50 = 545 from the left and 842 - 30 = 812
    // from the top. The replies end up on the same rectangle, and all three get a new date.
    expect_rect(list[i].rect, 545.0f / 595, 812.0f / 842, 50.0f / 595, 30.0f / 842, "moved " + std::to_string(i));
    EXPECT_NE(list[i].date, Opt<Str>("01-01-2020 00:00 UTC")) << i;
  }
  // A note with another name keeps both its place and its old date.
  expect_rect(list[3].rect, 100.0f / 595, 1 - 720.0f / 842, 20.0f / 595, 20.0f / 842, "other thread");
  EXPECT_EQ(list[3].date, Opt<Str>("01-01-2020 00:00 UTC"));
  const std::vector<double> r = saved_rect(doc, 0);
  const double expected[] = {545, 0, 595, 30};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], expected[i], 0.01) << i;
}

TEST(CommentMove, UnnamedNoteMovesAloneAndOnlyNotesMove) {
  const u32 doc = open_pdf(comment_pdf({{{
      note("/Contents (zonder naam)"),
      note("/NM (folvane-re:1:) /Contents (reactie op niets)"),
      note("/Contents (markering)", "/Highlight"),
      note("/Contents (link)", "/Link"),
  }}}));
  ASSERT_EQ(answer<Unit>(call(kMoveComment, doc, u32{0}, u32{0}, -1.0f, -1.0f)), Unit{});
  const auto list = list_comments(doc, 0);
  expect_rect(list[0].rect, 0, 0, 20.0f / 595, 20.0f / 842, "moved");
  // A reply to the empty name must not be tied to a note that has no name, or it would move along
  // here.
  expect_rect(list[1].rect, 100.0f / 595, 1 - 720.0f / 842, 20.0f / 595, 20.0f / 842, "reply of the empty name");
  // Three different refusals: a highlight is a comment but no note, a link is no comment, and
  // index 4 is past the four annotations.
  EXPECT_EQ(error_of(call(kMoveComment, doc, u32{0}, u32{2}, 0.5f, 0.5f)),
            "PDF-fout: alleen notities kunnen verplaatst worden");
  EXPECT_EQ(error_of(call(kMoveComment, doc, u32{0}, u32{3}, 0.5f, 0.5f)), "PDF-fout: annotatie 3 is geen opmerking");
  EXPECT_EQ(error_of(call(kMoveComment, doc, u32{0}, u32{4}, 0.5f, 0.5f)), "PDF-fout: opmerking 4 bestaat niet");
}

TEST(CommentMove, RotatedPageKeepsTheDisplayedSize) {
  // 50 wide and 30 high in user space: 30 wide and 50 high as shown.
  const u32 doc = open_pdf(comment_pdf({{{note("", "/Text", "[100 700 150 730]")}, "[0 0 595 842]", 90}}));
  ASSERT_EQ(answer<Unit>(call(kMoveComment, doc, u32{0}, u32{0}, 1.0f, 1.0f)), Unit{});
  const auto list = list_comments(doc, 0);
  EXPECT_NEAR(list[0].rect.x + list[0].rect.w, 1, 1e-5);
  EXPECT_NEAR(list[0].rect.y + list[0].rect.h, 1, 1e-5);
  // The sides change places: the 30 points of height are now measured along the shown width of
  // 842, and the 50 along the shown height of 595.
  EXPECT_NEAR(list[0].rect.w, 30.0f / 842, 1e-5);
  EXPECT_NEAR(list[0].rect.h, 50.0f / 595, 1e-5);
}

TEST(CommentText, SetAndBlankMarkupLeavesTheList) {
  const u32 doc = open_pdf(comment_pdf({{{note("/Contents (oud)", "/Highlight"), note("/Contents (notitie)")}}}));
  ASSERT_EQ(answer<Unit>(call(kSetCommentText, doc, u32{0}, u32{0}, Str(" nieuw "))), Unit{});
  auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, " nieuw ");
  ASSERT_TRUE(list[0].date);
  EXPECT_TRUE(list[0].date->starts_with(today_display()));
  // Spaces alone count as blank. A highlight without text then drops out of the list, but it stays
  // on the page: the note behind it keeps index 1.
  for (const char* blank : {"", "   "}) {
    ASSERT_EQ(answer<Unit>(call(kSetCommentText, doc, u32{0}, u32{0}, Str(blank))), Unit{});
    list = list_comments(doc, 0);
    ASSERT_EQ(list.size(), 1u) << '"' << blank << '"';
    EXPECT_EQ(list[0].index, 1u);  // the highlight is still there
  }
  // A note is different from a highlight: with an empty text it stays in the list. It is the first
  // entry there, since the highlight is still blank.
  ASSERT_EQ(answer<Unit>(call(kSetCommentText, doc, u32{0}, u32{1}, Str(""))), Unit{});
  EXPECT_EQ(list_comments(doc, 0).at(0).text, "");
}

TEST(CommentDelete, ThreadGoesWholeAndAReplyAlone) {
  // The replies stand on both sides of their parent, and one even comes before it, so the whole
  // page must be searched. Deleting annotation 1 takes 0, 1, 3 and 4 with it and leaves the other
  // thread and the last note.
  const u32 doc = open_pdf(comment_pdf({{{
      note("/NM (folvane-re:1:abc) /Contents (eerste reactie)"),
      note("/NM (abc) /Contents (notitie)"),
      note("/NM (ander) /Contents (andere)"),
      note("/NM (folvane-re:2:abc) /Contents (tweede reactie)"),
      note("/NM (folvane-st:3:Completed:abc)"),
      note("/NM (folvane-re:4:ander) /Contents (reactie op andere)"),
      note("/Contents (erboven)"),
  }}}));
  ASSERT_EQ(answer<Unit>(call(kDeleteComment, doc, u32{0}, u32{1})), Unit{});
  auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].text, "andere");
  EXPECT_EQ(list[0].index, 0u);
  EXPECT_EQ(list[2].text, "erboven");
  EXPECT_EQ(list[2].index, 2u);  // 6 before, four removed below it

  // Annotation 1 is now the reply to "ander". Deleting a reply leaves its parent in place.
  ASSERT_EQ(answer<Unit>(call(kDeleteComment, doc, u32{0}, u32{1})), Unit{});
  list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "andere");
  EXPECT_EQ(list[1].text, "erboven");
  // Two annotations are left, 0 and 1, so 2 is the first index that no longer exists.
  EXPECT_EQ(error_of(call(kDeleteComment, doc, u32{0}, u32{2})), "PDF-fout: opmerking 2 bestaat niet");
}

TEST(CommentLock, LockedDocumentsRefuseEveryEditAndStillList) {
  struct Case {
    bridge::PdfLock level;
    const char* text;
  };
  const Case cases[] = {
      {bridge::PdfLock::sealed, "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd"},
      {bridge::PdfLock::signOnly, "PDF-fout: dit document is vergrendeld: je kunt alleen nog een handtekening zetten"},
  };
  for (const Case& c : cases) {
    const u32 doc = open_pdf(comment_pdf({{{note("/NM (abc) /Contents (notitie)")}}}));
    const Bytes before = saved_bytes(doc);
    core().call_sync(kRaiseLock, CoreHarness::args(doc, c.level));
    // Document, page, index and values are all valid in these five calls, so the lock is the one
    // reason left to refuse, and each level has its own message.
    EXPECT_EQ(error_of(call(kAddComment, doc, u32{0}, 0.5f, 0.5f, Str("x"), Opt<Str>{})), c.text);
    EXPECT_EQ(error_of(call(kMoveComment, doc, u32{0}, u32{0}, 0.5f, 0.5f)), c.text);
    EXPECT_EQ(error_of(call(kSetCommentText, doc, u32{0}, u32{0}, Str("y"))), c.text);
    EXPECT_EQ(error_of(call(kDeleteComment, doc, u32{0}, u32{0})), c.text);
    EXPECT_EQ(error_of(reply_to(doc, 0, 0, "z")), c.text);
    // Reading stays allowed under both locks, and the old text shows that none of the refused
    // edits came through.
    const auto list = list_comments(doc, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, "notitie");
  }
}

TEST(CommentEdits, UnknownDocumentAndMissingPage) {
  // No document is opened before the first calls, so the engine has to be started here explicitly.
  start_engine();
  EXPECT_EQ(error_of(call(kMoveComment, u32{4242}, u32{0}, u32{0}, 0.5f, 0.5f)), "onbekend document (4242)");
  EXPECT_EQ(error_of(reply_to(4242, 0, 0, "x")), "onbekend document (4242)");
  const u32 doc = open_pdf(comment_pdf({{{note("")}}}));
  // Pages count from 0, so page 1 does not exist in a document of one page.
  EXPECT_EQ(error_of(call(kDeleteComment, doc, u32{1}, u32{0})), "pagina 1 bestaat niet");
  EXPECT_EQ(error_of(reply_to(doc, 1, 0, "x")), "pagina 1 bestaat niet");
}

}  // namespace
}  // namespace folvane::test
