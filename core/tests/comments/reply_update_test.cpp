// The reply's incremental update, byte for byte, on files written by hand:
// objects in order, a classic cross-reference table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comments/reply_update.h"
#include "engine/pdf_builder.h"

namespace folvane::comments {
namespace {

using test::PdfBuilder;

// The text by which the reply is found in the file: it stands in the /Contents of kReply, and the
// update replaces it with the real text.
constexpr const char* kMarker = "folvane-reply-ab";
constexpr const char* kParent = "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (Ouder) >>";
constexpr const char* kReply =
    "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (folvane-reply-ab) /M (D:20261213184500Z00'00') >>";

std::string text_of(const bridge::Bytes& b) { return std::string(b.begin(), b.end()); }
bridge::Bytes bytes_of(const std::string& s) { return bridge::Bytes(s.begin(), s.end()); }

// A classic cross-reference entry has a fixed width, with its offset padded to ten digits: 1234
// becomes "0000001234".
std::string offset10(std::size_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010zu", v);
  return buf;
}

// Pages 1, font 2, fillers up to 8, the parent 9, fillers up to 13, the
// reply 14; the page's content 15, the page 16, the catalog 17. `annots`
// is the page's /Annots entry.
std::string two_note_file(const std::string& parent, const std::string& reply, const std::string& annots,
                          const std::string& info = "") {
  PdfBuilder b;
  // The fillers keep the numbers of parent and reply apart. With 9 and 14 not adjacent, the
  // cross-reference table needs two sections, and one number has a single digit while the other
  // has two.
  for (int i = 3; i <= 8; ++i) b.add("<< /Vulling true >>");
  b.add(parent);
  for (int i = 10; i <= 13; ++i) b.add("<< /Vulling true >>");
  b.add(reply);
  // For an indirect array five more fillers take 15 to 19, so that the array itself becomes object
  // 20, the number the page refers to. Content, page and catalog then move up behind it.
  if (annots.starts_with("20 ")) {
    for (int i = 15; i <= 19; ++i) b.add("<< /Vulling true >>");
    b.add("[9 0 R 14 0 R]");
  }
  b.page({"", "[0 0 595 842]", std::nullopt, 0, "/Annots " + annots});
  // The information dictionary comes after the catalog, as object 18 when the array is direct.
  if (!info.empty()) b.info_entries(info);
  return text_of(b.build());
}

// The parent is annotation 0 and the token is "ab" unless a test changes the result. The token
// comes back inside the reply's name, as in "folvane-re:ab:abc".
ReplyUpdate update(std::string parent_name, std::string text = "a(b)", std::optional<std::string> state = {}) {
  return ReplyUpdate{kMarker, 0, std::move(parent_name), "ab", std::move(text), std::move(state)};
}

// A failure is recorded with its message and yields an empty text, so the calling test goes on to
// its own comparisons.
std::string written(const std::string& file, const ReplyUpdate& u) {
  auto result = write_reply_update(bytes_of(file), u);
  EXPECT_TRUE(result) << (result ? "" : result.error().message());
  return result ? text_of(result.value()) : std::string();
}

// Reads the number after the last startxref, the place of the newest cross-reference table. The
// update must repeat it as /Prev so that readers can still reach the older objects. The 10 skips
// "startxref" and its line end.
std::string trailer_after(const std::string& file) {
  const std::size_t at = file.rfind("startxref\n");
  return file.substr(at + 10, file.find('\n', at + 10) - at - 10);
}

TEST(ReplyUpdate, ParentWithoutNameAndReplyAsTwoObjects) {
  const std::string file = two_note_file(kParent, kReply, "[9 0 R 14 0 R]");
  // Guards the numbering of the builder: if it ever hands out other numbers, the test stops here
  // instead of failing on a long byte comparison.
  ASSERT_NE(file.find("9 0 obj\n<< /Type /Annot"), std::string::npos);
  ASSERT_NE(file.find("14 0 obj\n<< /Type /Annot"), std::string::npos);
  const std::string out = written(file, update("folvane-ab-p"));

  // The double space before /NM is expected: the addition brings its own space and goes in after
  // the one that already stood before the closing ">>".
  const std::string obj9 =
      "9 0 obj\n<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (Ouder)  /NM (folvane-ab-p) >>\nendobj\n";
  const std::string obj14 =
      "14 0 obj\n<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (a\\(b\\)) /M (D:20261213184500Z00'00') "
      " /IRT 9 0 R /RT /R /NM (folvane-re:ab:folvane-ab-p) >>\nendobj\n";
  // The file ends with a line end, so object 9 starts exactly at its old length and each later
  // offset is the sum of what precedes it.
  const std::size_t at9 = file.size(), at14 = at9 + obj9.size(), xref = at14 + obj14.size();
  // Each entry is 20 bytes with its "\r\n", as the classic table requires. /Size stays 18, one
  // more than the highest number 17, because both objects are new versions of existing ones.
  const std::string expected = file + obj9 + obj14 + "xref\n9 1\n" + offset10(at9) + " 00000 n\r\n14 1\n" +
                               offset10(at14) + " 00000 n\r\ntrailer\n<< /Size 18 /Root 17 0 R /Prev " +
                               trailer_after(file) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  EXPECT_EQ(out, expected);
}

TEST(ReplyUpdate, NamedParentIsLeftAlone) {
  const std::string parent = "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (abc) >>";
  const std::string file = two_note_file(parent, kReply, "[9 0 R 14 0 R]");
  // The parent already has the name that is passed, so object 9 is not written again. Object 14
  // comes first in the update and the table has one section. The empty text leaves "()" in place
  // of the marker.
  const std::string out = written(file, update("abc", ""));
  const std::string obj14 =
      "14 0 obj\n<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents () /M (D:20261213184500Z00'00') "
      " /IRT 9 0 R /RT /R /NM (folvane-re:ab:abc) >>\nendobj\n";
  EXPECT_EQ(out.substr(file.size()), obj14 + "xref\n14 1\n" + offset10(file.size()) +
                                         " 00000 n\r\ntrailer\n<< /Size 18 /Root 17 0 R /Prev " +
                                         trailer_after(file) + " >>\nstartxref\n" +
                                         std::to_string(file.size() + obj14.size()) + "\n%%EOF\n");
}

TEST(ReplyUpdate, StateReplyEndsWithStateAndModel) {
  const std::string parent = "<< /Type /Annot /Subtype /Highlight /Rect [1 2 3 4] /NM (abc) /Contents (x) >>";
  // The state appears twice: in the name, where parse_comment_nm finds it, and as /State with its
  // model for other readers. The parent here is a highlight, so a state reply is not limited to
  // notes.
  const std::string out = written(two_note_file(parent, kReply, "[9 0 R 14 0 R]"), update("abc", "", "Completed"));
  EXPECT_NE(out.find("/Contents () /M (D:20261213184500Z00'00')  /IRT 9 0 R /RT /R /NM (folvane-st:ab:Completed:abc) "
                     "/State (Completed) /StateModel (Review) >>\nendobj\n"),
            std::string::npos);
}

TEST(ReplyUpdate, TextStrings) {
  struct Case {
    std::string text, written;
  };
  // Printable ASCII becomes a literal string with brackets and backslashes escaped. Anything else,
  // even a line end, turns the whole text into UTF-16BE in hexadecimal behind the mark FEFF.
  // U+1F600 lies beyond 16 bits and so becomes the surrogate pair D83D DE00.
  const Case cases[] = {
      {"a(b)", "(a\\(b\\))"},
      {"c:\\pad", "(c:\\\\pad)"},
      {"", "()"},
      {"\xC3\xA9", "<FEFF00E9>"},
      {"a\nb", "<FEFF0061000A0062>"},
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
  };
  const std::string file = two_note_file(kParent, kReply, "[9 0 R 14 0 R]");
  for (const Case& c : cases) {
    const std::string out = written(file, update("folvane-ab-p", c.text));
    // The search includes the /M that follows, so the written value must end exactly where
    // expected.
    EXPECT_NE(out.find("/Contents " + c.written + " /M"), std::string::npos) << c.text;
  }
}

TEST(ReplyUpdate, LineEndBeforeTheUpdateOnlyWhenMissing) {
  const std::string file = two_note_file(kParent, kReply, "[9 0 R 14 0 R]");
  ASSERT_TRUE(file.ends_with("%%EOF\n"));
  // Cuts off the builder's own line end, so that each round can put another ending, or none,
  // behind %%EOF.
  const std::string base = file.substr(0, file.size() - 1);
  for (const std::string& ending : {std::string("\r\n"), std::string("\r"), std::string("\n"), std::string()}) {
    const std::string out = written(base + ending, update("folvane-ab-p"));
    // Only the file without any line end gets one added. A lone "\r" counts as a line end too, and
    // then the object follows at once.
    const std::string start = ending.empty() ? "\n9 0 obj\n" : "9 0 obj\n";
    EXPECT_EQ(out.substr(base.size() + ending.size(), start.size()), start) << ending.size();
    // The cross-reference entry points at the object's first digit.
    const std::size_t at = out.find("xref\n9 1\n", base.size());
    // Skips the nine characters of "xref", "9 1" and their line ends to read the ten-digit offset.
    // An added line end must be counted in it, or the offset would point one byte too early.
    const std::size_t offset = std::stoull(out.substr(at + 9, 10));
    EXPECT_EQ(out.substr(offset, 8), "9 0 obj\n");
  }
}

TEST(ReplyUpdate, TrailerCarriesInfoAndIdUnchanged) {
  std::string file = two_note_file(kParent, kReply, "[9 0 R 14 0 R]", "/Title (Offerte)");
  const std::size_t close = file.rfind(" >>\nstartxref");
  // The /ID goes in at the end of the trailer, behind all objects and the table itself, so every
  // offset in the file stays right.
  file.insert(close, " /ID [<0A1B> <2C3D>]");
  const std::string out = written(file, update("folvane-ab-p"));
  // /Size is 19 here, as the information dictionary is object 18. /Info and /ID must be repeated
  // because a reader takes the newest trailer.
  EXPECT_NE(out.find("trailer\n<< /Size 19 /Root 17 0 R /Prev " + trailer_after(file) +
                     " /Info 18 0 R /ID [<0A1B> <2C3D>] >>\nstartxref\n"),
            std::string::npos);
}

TEST(ReplyUpdate, IndirectAnnotsArray) {
  const std::string file = two_note_file(kParent, kReply, "20 0 R");
  ASSERT_NE(file.find("20 0 obj\n[9 0 R 14 0 R]"), std::string::npos);
  // With the array in an object of its own, the notes are reached through one more reference; the
  // ties come out the same as with a direct array.
  const std::string out = written(file, update("folvane-ab-p"));
  EXPECT_NE(out.find("/IRT 9 0 R /RT /R /NM (folvane-re:ab:folvane-ab-p) >>"), std::string::npos);
  EXPECT_NE(out.find("9 0 obj\n<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (Ouder)  /NM"),
            std::string::npos);
}

TEST(ReplyUpdate, DirectDictionariesGetObjectsOfTheirOwn) {
  // As PDFium writes the annotations it creates: inside the page's array.
  PdfBuilder b;
  // The link's text holds "3 0 obj" as a trap: text inside a string must not be taken for the
  // start of an object. It must also survive when the page is written again.
  b.page({"", "[0 0 595 842]", std::nullopt, 0,
          "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Contents (zie 3 0 obj, object) >>" +
              std::string(kParent) + kReply + "]"});
  const std::string file = text_of(b.build());
  // Pages 1, font 2, content 3, page 4, catalog 5: /Size 6.
  ASSERT_NE(file.find("4 0 obj\n<< /Type /Page"), std::string::npos);
  ReplyUpdate u = update("folvane-ab-p");
  // The link is annotation 0, so the parent is the second entry of the array.
  u.parent_index = 1;
  const std::string out = written(file, u);
  const std::string tail = out.substr(file.size());
  // New objects are numbered from the old /Size: the parent becomes 6 and the reply 7, which makes
  // the new /Size 8. The cut of two characters takes the closing ">>" off the parent so that /NM
  // can follow.
  EXPECT_NE(tail.find("6 0 obj\n" + std::string(kParent).substr(0, std::string(kParent).size() - 2) +
                      " /NM (folvane-ab-p) >>\nendobj\n"),
            std::string::npos)
      << tail;
  EXPECT_NE(tail.find("7 0 obj\n<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (a\\(b\\))"),
            std::string::npos);
  EXPECT_NE(tail.find("/IRT 6 0 R /RT /R /NM (folvane-re:ab:folvane-ab-p) >>"), std::string::npos);
  EXPECT_NE(tail.find("4 0 obj\n<< /Type /Page"), std::string::npos);
  // The page is written again with references where the two dictionaries stood. Each has a space
  // on both sides, hence the double space between them, and the link stays in the array as it was.
  EXPECT_NE(tail.find("/Contents (zie 3 0 obj, object) >> 6 0 R  7 0 R ]"), std::string::npos) << tail;
  EXPECT_NE(tail.find("xref\n4 1\n"), std::string::npos);
  // The page's section comes first, because it has the lowest number of the objects written.
  EXPECT_LT(tail.find("xref\n4 1\n"), tail.find("6 1\n"));
  EXPECT_NE(tail.find("trailer\n<< /Size 8 /Root 5 0 R"), std::string::npos);
}

TEST(ReplyUpdate, ParentNameThatIsNoTextIsReplaced) {
  struct Case {
    const char* nm;
    const char* parent_name;
    const char* expected;  // the parent's rewritten dictionary, or empty: not rewritten
  };
  // A name object and an empty string both count as no name, and their value is swapped in place
  // so that the key does not occur twice. An /NM inside the text of /Contents is no key, so there
  // the name is added at the end.
  const Case cases[] = {
      {"/NM /abc", "folvane-ab-p", "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (folvane-ab-p) >>"},
      {"/NM ()", "folvane-ab-p", "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (folvane-ab-p) >>"},
      {"/NM (abc)", "abc", ""},
      {"/Contents (zie /NM) ", "folvane-ab-p",
       "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (zie /NM)   /NM (folvane-ab-p) >>"},
  };
  for (const Case& c : cases) {
    const std::string parent = std::string("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] ") + c.nm + " >>";
    const std::string file = two_note_file(parent, kReply, "[9 0 R 14 0 R]");
    const std::string tail = written(file, update(c.parent_name)).substr(file.size());
    if (*c.expected) {
      EXPECT_NE(tail.find(std::string("9 0 obj\n") + c.expected + "\nendobj\n"), std::string::npos) << c.nm << tail;
    } else {
      // Without an expected dictionary, the appended part may not hold object 9 at all.
      EXPECT_EQ(tail.find("9 0 obj"), std::string::npos) << c.nm;
    }
  }
}

TEST(ReplyUpdate, FailuresAppendNothing) {
  const std::string good = two_note_file(kParent, kReply, "[9 0 R 14 0 R]");
  std::string no_size = good;
  // Each misspelling is as long as the word it replaces, so all offsets stay right and just the
  // one keyword is missing. The search from the end finds the trailer's own words.
  no_size.replace(no_size.rfind("/Size"), 5, "/Sise");
  std::string no_root = good;
  no_root.replace(no_root.rfind("/Root"), 5, "/Roet");
  std::string no_trailer = good;
  no_trailer.replace(no_trailer.rfind("trailer"), 7, "trailor");
  std::string no_startxref = good;
  no_startxref.replace(no_startxref.rfind("startxref"), 9, "startxraf");
  // Object 14 still holds the marker here, but no /Annots lists it, so the reply is found and its
  // array is not.
  const std::string outside = two_note_file(kParent, kReply, "[9 0 R]");
  // The parent's entry refers to object 99, which the file does not have. The index is valid, so
  // this gives another message than an index past the end.
  const std::string missing_parent = two_note_file(kParent, kReply, "[99 0 R 14 0 R]");

  struct Case {
    std::string file;
    ReplyUpdate update;
    const char* detail;
  };
  ReplyUpdate beyond = update("abc");
  // The array has entries 0 and 1, so 2 is the first index beyond it.
  beyond.parent_index = 2;
  ReplyUpdate unknown = update("abc");
  unknown.marker = "folvane-reply-cd";
  const Case cases[] = {
      {no_startxref, update("abc"), "startxref niet gevonden"},
      {no_trailer, update("abc"), "trailer niet gevonden"},
      {no_size, update("abc"), "/Size ontbreekt"},
      {no_root, update("abc"), "/Root ontbreekt"},
      {good, unknown, "reactie niet teruggevonden"},
      {outside, update("abc"), "/Annots niet gevonden"},
      {good, beyond, "opmerking niet gevonden"},
      {missing_parent, update("abc"), "opmerking onleesbaar"},
  };
  for (const Case& c : cases) {
    auto result = write_reply_update(bytes_of(c.file), c.update);
    ASSERT_FALSE(result) << c.detail;
    EXPECT_EQ(result.error().message(), std::string("PDF-fout: reactie schrijven: ") + c.detail);
  }
}

TEST(ReplyUpdate, Helpers) {
  EXPECT_EQ(dict_with_addition("<< /A 1 >>", " /B 2"), "<< /A 1  /B 2 >>");
  EXPECT_EQ(replace_first("(x) (x)", "(x)", "(y)"), "(y) (x)");
  // When the searched text does not occur, the input comes back unchanged and no error is given.
  EXPECT_EQ(replace_first("(x)", "(z)", "(y)"), "(x)");
}

}  // namespace
}  // namespace folvane::comments
