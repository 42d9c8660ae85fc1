// Bridge id 44: replies and review states, checked in the list and in the
// saved file with qpdf.
#include <gtest/gtest.h>

#include "commentsapi/comment_calls.h"
#include "commentsapi/qpdf_annots.h"
#include "fixtures/pdf_fixtures.h"

namespace folvane::test {
namespace {

// Builds one annotation dictionary as text. The entries are pasted in as they are, so callers
// supply valid PDF syntax, and subtype includes its slash.
std::string note(const std::string& entries, const char* subtype = "/Text", const char* rect = "[100 700 120 720]") {
  return std::string("<< /Type /Annot /Subtype ") + subtype + " /Rect " + rect + " " + entries + " >>";
}

// Sends one reply and shows the error text if it is refused. The ASSERT leaves only this helper,
// not the calling test, which is why the tests check the list size before they index.
void reply_ok(u32 doc, u32 page, u32 index, const std::string& text, Opt<Str> author = {}, Opt<Str> state = {}) {
  const Reply r = reply_to(doc, page, index, text, author, state);
  ASSERT_EQ(r.action, 0) << r.text();
}

// The document saved through id 46, checked by qpdf, and its annotations.
std::vector<QpdfAnnot> saved_annots(u32 doc, const std::string& name) {
  // Each test passes a file name of its own, so that saves do not overwrite one another.
  const std::string path = scratch_path(name);
  EXPECT_EQ(answer<Unit>(call(kSave, doc, Str(path))), Unit{});
  expect_qpdf_check(path);
  return qpdf_annots(path);
}

// The time token of a generated parent name "folvane-" N "-p".
std::string token_of(const std::string& parent_name) {
  EXPECT_TRUE(parent_name.starts_with("folvane-") && parent_name.ends_with("-p")) << parent_name;
  // Drops the 8 characters of "folvane-" and the 2 of "-p", together 10: "folvane-1a-p" has 12
  // characters and leaves the 2 of "1a".
  return parent_name.substr(8, parent_name.size() - 10);
}

// Every reply's /IRT names the object of its comment.
void expect_tied(const std::vector<QpdfAnnot>& annots, std::size_t reply, std::size_t parent) {
  // Both positions count in /Annots, not in the list of comments, which leaves out links.
  ASSERT_LT(reply, annots.size());
  ASSERT_LT(parent, annots.size());
  // A dictionary written directly in the array has no object number, so no /IRT could refer to it;
  // the parent must have become an object of its own.
  EXPECT_NE(annots[parent].object, "direct");
  EXPECT_EQ(annots[reply].irt, annots[parent].object);
  EXPECT_EQ(annots[reply].rt, "/R");
}

// Replying to a comment without /NM also names that comment, because a reply finds its parent by
// name. One token serves both names: with 1a the parent becomes "folvane-1a-p" and the reply
// "folvane-re:1a:folvane-1a-p".
TEST(CommentReply, UnnamedNoteGetsTheGeneratedNameWithTheSameToken) {
  const u32 doc = open_pdf(comment_pdf({{{note("/Contents (vraag)"), note("/Contents (link)", "/Link")}}}));
  reply_ok(doc, 0, 0, "Antwoord (1)", Str(" Piet "));
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 2u);
  const PdfComment& parent = list[0];
  const PdfComment& reply = list[1];
  ASSERT_TRUE(parent.name);
  const std::string n = token_of(*parent.name);
  EXPECT_FALSE(n.empty());
  EXPECT_EQ(n.find_first_not_of("0123456789abcdef"), std::string::npos) << n;
  // The link takes index 1 in /Annots, so the reply is second in the list but has index 2.
  EXPECT_EQ(reply.index, 2u);
  EXPECT_EQ(reply.name, Opt<Str>("folvane-re:" + n + ":" + *parent.name));
  EXPECT_EQ(reply.inReplyTo, parent.name);
  EXPECT_FALSE(reply.state);
  EXPECT_EQ(reply.text, "Antwoord (1)");
  // Spaces around a visible author name are kept.
  EXPECT_EQ(reply.author, Opt<Str>(" Piet "));
  EXPECT_TRUE(reply.isNote);
  expect_rect(reply.rect, parent.rect.x, parent.rect.y, parent.rect.w, parent.rect.h, "reply on its comment");

  const auto annots = saved_annots(doc, "unnamed.pdf");
  ASSERT_EQ(annots.size(), 3u);
  expect_tied(annots, 2, 0);
  // qpdf's JSON puts "u:" before a text string, so the expected values carry it as well.
  EXPECT_EQ(annots[0].nm, "u:" + *parent.name);
  EXPECT_EQ(annots[2].nm, "u:folvane-re:" + n + ":" + *parent.name);
  // The script prints "-" for a key that is not there: a plain reply has no /State.
  EXPECT_EQ(annots[2].state, "-");
}

// A parent that already has a name keeps it, and its date is not touched by the reply.
TEST(CommentReply, NamedParentStaysAsItWas) {
  const std::string parent = note("/NM (abc) /Contents (vraag) /M (D:20200101000000Z00'00')");
  const u32 doc = open_pdf(comment_pdf({{{parent}}}));
  // An author of only spaces counts as no author.
  reply_ok(doc, 0, 0, "", Str("   "));
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, Opt<Str>("abc"));
  EXPECT_EQ(list[0].date, Opt<Str>("01-01-2020 00:00 UTC"));
  EXPECT_EQ(list[1].text, "");
  EXPECT_FALSE(list[1].author);
  ASSERT_TRUE(list[1].name);
  EXPECT_TRUE(list[1].name->starts_with("folvane-re:")) << *list[1].name;
  EXPECT_TRUE(list[1].name->ends_with(":abc")) << *list[1].name;
  const auto annots = saved_annots(doc, "named.pdf");
  ASSERT_EQ(annots.size(), 2u);
  expect_tied(annots, 1, 0);
  EXPECT_EQ(annots[0].nm, "u:abc");
  // An empty reply still writes /Contents, as an empty string; a missing key would read "-".
  EXPECT_EQ(annots[1].contents, "u:");
}

// A comment holds at most one state reply here: each new one takes the place of the last, whoever
// wrote it, while plain replies stay.
TEST(CommentReply, ResolvingReplacesTheStateReplyAndKeepsPlainReplies) {
  const u32 doc = open_pdf(comment_pdf({{{note("/NM (abc) /Contents (vraag)"), note("/Contents (ander)")}}}));
  reply_ok(doc, 0, 0, "eens", Str("Els"));
  reply_ok(doc, 0, 0, "", Str("Els"), Str("Completed"));
  reply_ok(doc, 0, 0, "", Str("Jan"), Str("Completed"));
  auto list = list_comments(doc, 0);
  int states = 0, plain = 0;
  for (const PdfComment& c : list) {
    // Passes over the two original notes, which reply to nothing.
    if (c.inReplyTo != Opt<Str>("abc")) continue;
    if (c.state) {
      ++states;
      EXPECT_EQ(c.state, Opt<Str>("Completed"));
      // Jan resolved last, so the entry by Els must be gone.
      EXPECT_EQ(c.author, Opt<Str>("Jan"));
    } else {
      ++plain;
      EXPECT_EQ(c.text, "eens");
    }
  }
  EXPECT_EQ(states, 1);
  EXPECT_EQ(plain, 1);

  // "None" is written as a state reply too and replaces "Completed"; it does not just remove it.
  reply_ok(doc, 0, 0, "", {}, Str("None"));
  list = list_comments(doc, 0);
  // Two notes, one plain reply and one state reply. The state reply was written last and so stands
  // at index 3.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.back().state, Opt<Str>("None"));
  const auto annots = saved_annots(doc, "states.pdf");
  ASSERT_EQ(annots.size(), 4u);
  expect_tied(annots, 3, 0);
  EXPECT_EQ(annots[3].state, "u:None");
  EXPECT_EQ(annots[3].state_model, "u:Review");
  EXPECT_TRUE(annots[3].nm.starts_with("u:folvane-st:")) << annots[3].nm;
  EXPECT_TRUE(annots[3].nm.ends_with(":None:abc")) << annots[3].nm;
}

// Replacing state replies that stand before their comment moves the comment: it goes from index 2
// to 0 when both are removed, and the new /IRT must still refer to it. The old replies have no
// /IRT, so their names alone tie them to "abc", under either prefix.
TEST(CommentReply, ParentAfterTwoStateReplies) {
  const u32 doc = open_pdf(comment_pdf({{{
      note("/NM (folvane-st:1:Completed:abc)"),
      note("/NM (trel-st:2:None:abc)"),
      note("/NM (abc) /Contents (vraag)"),
      note("/NM (folvane-re:3:abc) /Contents (eens)"),
  }}}));
  // The index 2 is the comment's place before anything is removed.
  reply_ok(doc, 0, 2, "", Str("Els"), Str("Completed"));
  const auto list = list_comments(doc, 0);
  // Four annotations, less two old state replies, plus the new one.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, Opt<Str>("abc"));
  EXPECT_EQ(list[0].index, 0u);
  EXPECT_EQ(list[1].text, "eens");
  EXPECT_EQ(list[2].state, Opt<Str>("Completed"));
  const auto annots = saved_annots(doc, "after_states.pdf");
  ASSERT_EQ(annots.size(), 3u);
  expect_tied(annots, 2, 0);
}

// Refusals have to come before the first change. The requests ask for a state, so removing the old
// state replies too early would show up in the saved bytes.
TEST(CommentReply, RefusalsLeaveTheDocumentAsItWas) {
  const u32 doc = open_pdf(comment_pdf({{{
      note("/NM (folvane-re:1:abc) /Contents (reactie)"),
      note("/NM (folvane-st:1:Completed:abc)"),
      note("/NM (trel-re:1:abc) /Contents (oud)"),
      note("/NM (trel-st:1:None:abc)"),
      note("/Contents (link)", "/Link"),
      note("/NM (abc) /Contents (vraag)"),
  }}}));
  // The comparison relies on two saves of an unchanged document giving the same bytes.
  const Bytes before = saved_bytes(doc);
  struct Case {
    u32 index;
    const char* text;
  };
  // Indexes 0 to 3 are replies, under both prefixes; 4 is the link; 6 is one past the last
  // annotation.
  const Case cases[] = {
      {0, "PDF-fout: op een reactie kun je niet reageren"},
      {1, "PDF-fout: op een reactie kun je niet reageren"},
      {2, "PDF-fout: op een reactie kun je niet reageren"},
      {3, "PDF-fout: op een reactie kun je niet reageren"},
      {4, "PDF-fout: annotatie 4 is geen opmerking"},
      {6, "PDF-fout: opmerking 6 bestaat niet"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(reply_to(doc, 0, c.index, "x", {}, Str("Completed"))), c.text) << c.index;
    EXPECT_EQ(saved_bytes(doc), before) << c.index;
  }
  // Six annotations without the link: the replies are listed as comments too.
  EXPECT_EQ(list_comments(doc, 0).size(), 5u);
}

TEST(CommentReply, EncryptedDocumentRefusedBeforeAnythingIsSaved) {
  // With an empty password the document opens, so it is the reply that gets refused, not the
  // opening.
  const u32 doc = open_pdf(encrypted_pdf(comment_pdf({{{note("/NM (abc) /Contents (vraag)")}}}), ""));
  // (A save of an encrypted document is not byte-stable, so the list shows
  // that nothing changed.)
  for (Opt<Str> state : {Opt<Str>{}, Opt<Str>("Completed")}) {
    EXPECT_EQ(error_of(reply_to(doc, 0, 0, "x", {}, state)),
              "PDF-fout: in een beveiligd document kan niet worden gereageerd");
  }
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, Opt<Str>("abc"));
}

// On a page turned by 90 degrees the reply must still cover its comment as shown. The highlight is
// no note, but its reply is.
TEST(CommentReply, MarkupReplyLiesOnItsRectangle) {
  const u32 doc =
      open_pdf(comment_pdf({{{note("/Contents (markering)", "/Highlight", "[200 300 400 320]")}, "[0 0 595 842]", 90}}));
  reply_ok(doc, 0, 0, "klopt");
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].isNote);
  EXPECT_TRUE(list[1].isNote);
  expect_rect(list[1].rect, list[0].rect.x, list[0].rect.y, list[0].rect.w, list[0].rect.h, "highlight reply");
}

TEST(CommentReply, NotesAddedInThisSessionAnsweredBeforeAnySave) {
  // PDFium writes the notes it creates inside the page's /Annots array: the
  // parent and the reply get objects of their own. A comment text that
  // reads like an object header derails nothing.
  const u32 doc = open_pdf(comment_pdf({{}}));
  answer<PdfComment>(call(kAddComment, doc, u32{0}, 0.1f, 0.1f, Str("zie 3 0 obj en endobj"), Opt<Str>{}));
  const PdfComment added =
      answer<PdfComment>(call(kAddComment, doc, u32{0}, 0.5f, 0.5f, Str("object << [ ] >>"), Opt<Str>("Els")));
  // Replies are added behind the existing annotations, so added.index keeps pointing at the same
  // note for the second call.
  reply_ok(doc, 0, added.index, "eerste");
  reply_ok(doc, 0, added.index, "", {}, Str("Completed"));
  reply_ok(doc, 0, 0, "op de andere");
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 5u);
  // Needed before the comparisons below: two missing names would also count as equal.
  ASSERT_TRUE(list[1].name);
  EXPECT_EQ(list[2].inReplyTo, list[1].name);
  EXPECT_EQ(list[2].text, "eerste");
  EXPECT_EQ(list[3].inReplyTo, list[1].name);
  EXPECT_EQ(list[3].state, Opt<Str>("Completed"));
  EXPECT_EQ(list[4].inReplyTo, list[0].name);
  EXPECT_EQ(list[0].text, "zie 3 0 obj en endobj");
  EXPECT_EQ(list[1].text, "object << [ ] >>");

  const auto annots = saved_annots(doc, "added.pdf");
  ASSERT_EQ(annots.size(), 5u);
  expect_tied(annots, 2, 1);
  expect_tied(annots, 3, 1);
  expect_tied(annots, 4, 0);
}

// Here /Annots is itself an object that holds the dictionaries directly. Replying must turn the
// parent into an object without disturbing its neighbours, so that index 2 is still the third note
// after the first reply.
TEST(CommentReply, IndirectArrayOfDirectDictionaries) {
  AnnotPage page{{note("/Contents (eerste)"), note("/NM (abc) /Contents (tweede)"), note("/Contents (derde)")}};
  page.indirect_array_of_direct = true;
  const Bytes pdf = comment_pdf({page});
  // Makes sure the fixture really has direct dictionaries; otherwise the test would prove nothing
  // about them.
  for (const QpdfAnnot& a : qpdf_annots(write_scratch("indirect_array_fixture.pdf", pdf))) EXPECT_EQ(a.object, "direct");
  const u32 doc = open_pdf(pdf);
  reply_ok(doc, 0, 1, "op tweede");
  reply_ok(doc, 0, 2, "op derde");
  const auto list = list_comments(doc, 0);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[3].inReplyTo, Opt<Str>("abc"));
  // The third note had no name, so the reply must carry the one generated for it.
  EXPECT_EQ(list[4].inReplyTo, list[2].name);
  const auto annots = saved_annots(doc, "indirect_array.pdf");
  ASSERT_EQ(annots.size(), 5u);
  expect_tied(annots, 3, 1);
  expect_tied(annots, 4, 2);
}

}  // namespace
}  // namespace folvane::test
