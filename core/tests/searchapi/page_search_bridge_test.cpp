// Folded page search (id 50) and the find for redaction marks (id 21)
// through the bridge.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::PdfSearchHit;
using bridge::PdfTextHit;

// One line of text per entry, 20 points apart from the top, in /F6
// (Helvetica with WinAnsi, and codes 128 ffi, 129 non-breaking hyphen,
// 130 soft hyphen).
TextPage lines_page(const std::vector<std::string>& lines) {
  TextPage page;
  float y = 780;
  for (const std::string& l : lines) {
    // The line goes between the parentheses unescaped, so a case can write PDF octal escapes such
    // as \311 in it. A parenthesis or backslash meant as text would have to be escaped by the
    // caller.
    page.content += "BT /F6 12 Tf 40 " + std::to_string(y) + " Td (" + l + ") Tj ET\n";
    y -= 20;
  }
  return page;
}

// Opens a new document for each call and searches its first page, so no case depends on an earlier
// one.
List<PdfSearchHit> search(const TextPage& page, const std::string& query, bool whole_words = false) {
  const u32 doc = open_pdf(text_pdf({page}));
  return answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, query, whole_words));
}

TEST(PageSearchBridge, WhatAQueryFinds) {
  // The doubled backslashes leave an octal escape in the PDF string: \311 is the capital E acute
  // of WinAnsi, and \200, \201 and \202 are the codes 128, 129 and 130 that /F6 defines. As in the
  // search without the bridge, the match is the page's spelling and not the query's.
  const struct {
    std::string line;
    const char* query;
    bool whole_words;
    List<std::string> found;
  } cases[] = {
      {"CAF\\311 caf\\351 Caf\\351", "  Cafe  ", false, {"CAF\xC3\x89", "caf\xC3\xA9", "Caf\xC3\xA9"}},
      {"Stra\\337e", "strasse", false, {"Stra\xC3\x9F" "e"}},
      {"M\\374ller", "muller", false, {"M\xC3\xBCller"}},
      {"M\\374ller", "mueller", false, {}},
      {"\\346 \\306", "ae", false, {"\xC3\xA6", "\xC3\x86"}},
      // PDFium's text page spells a ligature out as its letters.
      {"o\\200ce", "ffi", false, {"ffi"}},
      {"e\\201mail e\\226mail", "e-mail", false, {"e\xE2\x80\x91mail", "e\xE2\x80\x93mail"}},
      {"it\\222s", "it's", false, {"it\xE2\x80\x99s"}},
      {"foo   bar", "foo bar", false, {"foo bar"}},
      {"aaaa", "aa", false, {"aa", "aa"}},
      {"aaaa", "aaa", false, {"aaa"}},
      {"the cat.", "cat", true, {"cat"}},
      {"concatenate", "cat", true, {}},
      {"concatenate", "cat", false, {"cat"}},
      {"cat.x", "cat.", true, {"cat."}},
      {"my_id", "_id", true, {}},
      {"infor\\202mation", "information", false, {"information"}},
  };
  for (const auto& c : cases) {
    List<std::string> found;
    for (const auto& hit : search(lines_page({c.line}), c.query, c.whole_words)) found.push_back(hit.match);
    EXPECT_EQ(found, c.found) << c.line << " / " << c.query;
  }
}

TEST(PageSearchBridge, AcrossALineBreak) {
  // One hit with a rectangle for each line. The find for redaction marks reports the same
  // situation as two hits.
  const auto hits = search(lines_page({"it says foo", "bar again"}), "foo bar");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].match, "foo bar");
  EXPECT_EQ(hits[0].rects.size(), 2u);
  EXPECT_EQ(hits[0].before, "it says ") << "only the start is trimmed";
  EXPECT_EQ(hits[0].after, " again") << "only the end is trimmed";
}

TEST(PageSearchBridge, ContextEllipsisAt36And37) {
  // "%" at page character 36, then 37; the page's words are 3 letters and a space.
  const std::string words = "abc def ghi jkl mno pqr stu vwx yz0 123 456 789 ";
  // At 37 the window of 36 characters starts inside "abc", so that word is dropped for an
  // ellipsis; at 36 the whole text fits.
  const struct {
    std::size_t at;
    const char* before;
  } cases[] = {
      {36, "abc def ghi jkl mno pqr stu vwx yz0"},
      {37, "\xE2\x80\xA6" "def ghi jkl mno pqr stu vwx yz0 1"},
  };
  for (const auto& c : cases) {
    const auto hits = search(lines_page({words.substr(0, c.at) + "% " + words}), "%");
    ASSERT_EQ(hits.size(), 1u) << c.at;
    // At 36 the context ends in the space after "yz0", which the table leaves out; at 37 it ends
    // in the "1" that touches the match.
    EXPECT_EQ(hits[0].before, std::string(c.before) + (c.at == 36 ? " " : "")) << c.at;
    // Both cases have 49 characters after the match. The window of 36 ends in "yz0", and cutting
    // at its last space drops that word.
    EXPECT_EQ(hits[0].after, " abc def ghi jkl mno pqr stu vwx\xE2\x80\xA6") << c.at;
  }
}

TEST(PageSearchBridge, EmptyQueryAndErrors) {
  const u32 doc = open_pdf(text_pdf({lines_page({"some text"})}));
  // The document has one page, so page 9 would be an error for any query that has text.
  EXPECT_TRUE(answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{9}, std::string(" \t "), false)).empty())
      << "an empty query answers before the page is looked at";
  EXPECT_EQ(error_of(call(kSearchPage, doc, u32{9}, std::string("text"), false)), "pagina 9 bestaat niet");
  // The document is checked even before the blank query is, so the order is document, query, page.
  EXPECT_EQ(error_of(call(kSearchPage, u32{42}, u32{0}, std::string(" "), false)), "onbekend document (42)");
}

// The page search is handed to the engine with its reply, no worker waiting
// for it: before the engine starts it still answers once, with the refusal.
TEST(PageSearchBridge, BeforeTheEngineStarts) {
  // Calls the core directly and opens no document, since this refusal is given only while the
  // engine has not been started.
  const std::int64_t port = core().dispatch_async(kSearchPage, CoreHarness::args(u32{1}, u32{0}, std::string("x"), false));
  const auto reply = core().wait_reply(port);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(error_of(*reply), "de PDF-engine is nog niet gestart");
  // wait_reply returns at the first reply; the pause gives a second one time to arrive and be
  // counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(core().replies_for(port), 1);
}

// Many searches dispatched at once each get their own answer, once.
TEST(PageSearchBridge, ManyCallsInFlight) {
  std::vector<TextPage> pages;
  // Each page holds its own number in its search word, so an answer delivered to the wrong port
  // shows in the match text.
  for (int p = 0; p < 40; ++p) pages.push_back(lines_page({"pagina " + std::to_string(p) + " woord" + std::to_string(p)}));
  const u32 doc = open_pdf(text_pdf(pages));
  std::vector<std::int64_t> ports;
  for (u32 p = 0; p < 40; ++p) {
    // All calls are sent before any reply is awaited, and the port is what ties a reply to its
    // call.
    ports.push_back(core().dispatch_async(kSearchPage, CoreHarness::args(doc, p, "woord" + std::to_string(p), false)));
  }
  // Pages run from 0 to 39, so this is one past the last. Its error must reach its own port
  // without disturbing the other answers.
  ports.push_back(core().dispatch_async(kSearchPage, CoreHarness::args(doc, u32{40}, std::string("woord"), false)));
  for (u32 p = 0; p < 40; ++p) {
    const auto reply = core().wait_reply(ports[p]);
    ASSERT_TRUE(reply.has_value()) << p;
    const auto hits = answer<List<PdfSearchHit>>(*reply);
    ASSERT_EQ(hits.size(), 1u) << p;
    EXPECT_EQ(hits[0].match, "woord" + std::to_string(p));
    EXPECT_EQ(core().replies_for(ports[p]), 1) << p;
  }
  const auto missing = core().wait_reply(ports.back());
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(error_of(*missing), "pagina 40 bestaat niet");
}

// Takes no page number: the find covers the whole document, and each hit names its page.
List<PdfTextHit> find(const std::vector<TextPage>& pages, const std::string& query, bool whole_words = false) {
  const u32 doc = open_pdf(text_pdf(pages));
  return answer<List<PdfTextHit>>(call(kFindText, doc, query, whole_words));
}

TEST(FindTextBridge, Occurrences) {
  // A hit here carries a single rectangle, so "foo bar" across a line break counts as two, one for
  // each line.
  const struct {
    const char* what;
    std::vector<std::string> lines;
    const char* query;
    bool whole_words;
    std::size_t hits;
  } cases[] = {
      {"case is ignored", {"Mr JANSEN and jansen"}, "Jansen", false, 2},
      {"inside a word", {"a party"}, "art", false, 1},
      {"whole words only", {"a party"}, "art", true, 0},
      {"a whole word", {"the art of it"}, "art", true, 1},
      {"across a line break", {"it says foo", "bar again"}, "foo bar", false, 2},
      {"white space only", {"some text"}, " \t ", false, 0},
      {"nothing found", {"some text"}, "absent", false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(find({lines_page(c.lines)}, c.query, c.whole_words).size(), c.hits) << c.what;
}

TEST(FindTextBridge, PageByPageInOrder) {
  const auto hits = find({lines_page({"one hit"}), lines_page({"no"}), lines_page({"hit hit", "hit"})}, "hit");
  List<u32> pages;
  for (const auto& h : hits) pages.push_back(h.page);
  EXPECT_EQ(pages, (List<u32>{0, 2, 2, 2}));
  // The line starts at x = 40. At 12 points the letters of "one" are 6.67 wide each and the space
  // 3.33, so "hit" starts near 63.3; the tolerance is one point.
  EXPECT_NEAR(hits[0].rect.x, (40 + 3 * 6.67 + 3.33) / 595, 1.0 / 595);
  EXPECT_LT(hits[1].rect.x, hits[2].rect.x);
  // Fractions of y grow downwards, so the lower line has the larger value.
  EXPECT_GT(hits[3].rect.y, hits[2].rect.y) << "the third hit is on the next line";
}

TEST(FindTextBridge, UnknownDocumentWhateverTheQuery) {
  // No document is opened here, so the engine is started explicitly; otherwise the answer would be
  // the refusal of an engine not yet started.
  start_engine();
  // The empty query must fail as well: an unknown document is reported before the query is
  // considered.
  for (const char* query : {"", "text"}) {
    EXPECT_EQ(error_of(call(kFindText, u32{42}, std::string(query), false)), "onbekend document (42)");
  }
}

}  // namespace
}  // namespace folvane::test
