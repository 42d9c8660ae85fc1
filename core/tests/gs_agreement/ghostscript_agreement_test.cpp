// On a document Ghostscript made, the words, hits and found rectangles of
// the bridge agree with the word boxes pdftotext measures: left and right
// within 1 point, top and bottom within a quarter of the font size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "ghostscript_fixture.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

using bridge::PdfNormRect;
using bridge::PdfSearchHit;
using bridge::PdfTextHit;
using bridge::PdfTextItem;

// Measures the bridge against an independent reader. The pages and lines below are turned into a
// PostScript program, Ghostscript makes a PDF of it, and pdftotext reports its words with their
// boxes and its lines of text. The suite does this once and shares the results; each test that
// compares the bridge opens the same bytes and matches its answers to the measured ones. Page
// numbers count from 0 throughout, and the second page is turned by 90 degrees so that rotated
// coordinates are covered too.
const std::vector<PsPage> kPages = {{0}, {90}};

// Two columns in several fonts and sizes, and a turned page.
const std::vector<PsLine> kLines = {
    {0, "Helvetica", 12, 56, 80, "Left column opening line"},
    {0, "Helvetica", 12, 56, 95, "second line of the left column"},
    {0, "Times-Roman", 10, 56, 120, "Smaller print under the left column text"},
    {0, "Times-Roman", 10, 56, 132, "with another line of smaller print"},
    {0, "Times-Bold", 18, 320, 82, "Right Column"},
    {0, "Courier", 9, 320, 100, "code sample here and there"},
    {0, "Courier", 9, 320, 110, "more code in the right column"},
    {0, "Helvetica-Bold", 14, 320, 140, "Heavier words stand here"},
    {1, "Helvetica", 14, 72, 90, "Turned page words read across"},
    {1, "Times-Roman", 11, 72, 120, "a second line on the turned page"},
    {1, "Courier", 10, 500, 300, "column here too"},
};

// The size of the page as displayed.
float display_width(int page) { return kPages[page].rotate == 90 ? 842 : 595; }
// The paper is A4 in points, 595 by 842, and the sides trade places on the turned page.
float display_height(int page) { return kPages[page].rotate == 90 ? 595 : 842; }

// The font size of a measured word: that of the line it comes from.
float size_of(const MeasuredWord& w) {
  // Picks the line on the same page whose top value is nearest to the bottom edge of the word. The
  // horizontal position plays no part, and at equal distance the line that comes first in kLines
  // is kept.
  float best = 0, distance = 1e9f;
  for (const PsLine& l : kLines) {
    if (l.page != w.page) continue;
    const float d = std::abs(l.top - w.y_max);
    if (d < distance) distance = d, best = l.size;
  }
  return best;
}

class GhostscriptAgreement : public testing::Test {
 protected:
  // Runs once for the suite. The process number in the folder name keeps parallel runs apart, and
  // the PDF must be made first because both pdftotext calls read it from that folder.
  static void SetUpTestSuite() {
    const char* base = std::getenv("FOLVANE_TEST_TMP");
    folder_ = std::string(base ? base : "/tmp") + "/gs-agreement-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder_);
    pdf_ = ghostscript_pdf(postscript_program(kPages, kLines), folder_);
    words_ = pdftotext_words(folder_ + "/fixture.pdf");
    lines_ = pdftotext_lines(folder_ + "/fixture.pdf");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

  // Whether a rectangle in fractions covers a measured word within the
  // tolerances.
  static bool agrees(const PdfNormRect& r, const MeasuredWord& w) {
    // Fractions are scaled to points of the displayed page before comparing. The vertical
    // tolerance follows the font: 3 points for a 12 point word, 2.25 for a 9 point one.
    const float W = display_width(w.page), H = display_height(w.page), q = size_of(w) / 4;
    return std::abs(r.x * W - w.x_min) <= 1 && std::abs((r.x + r.w) * W - w.x_max) <= 1 &&
           std::abs(r.y * H - w.y_min) <= q && std::abs((r.y + r.h) * H - w.y_max) <= q;
  }

  // Static because the suite's setup runs before any test object exists.
  static inline std::string folder_;
  static inline Bytes pdf_;
  static inline std::vector<MeasuredWord> words_;
  static inline std::vector<std::string> lines_;
};

// Compares the fixture with itself: the words typed in kLines, split at blanks, must be as many as
// pdftotext finds. A mismatch here points to the tools or the fixture and not to the bridge.
TEST_F(GhostscriptAgreement, PdftotextSeesEveryWord) {
  std::size_t expected = 0;
  for (const PsLine& l : kLines) {
    std::istringstream in(l.text);
    for (std::string w; in >> w;) ++expected;
  }
  ASSERT_EQ(words_.size(), expected) << "the fixture as pdftotext reads it";
}

TEST_F(GhostscriptAgreement, PageWords) {
  const u32 doc = open_pdf(pdf_);
  for (int page = 0; page < 2; ++page) {
    const auto ours = answer<List<PdfSearchHit>>(call(kPageWords, doc, static_cast<u32>(page)));
    std::vector<MeasuredWord> theirs;
    std::copy_if(words_.begin(), words_.end(), std::back_inserter(theirs),
                 [&](const MeasuredWord& w) { return w.page == page; });
    // With equal counts and every measured word found below, a surplus word from the bridge is
    // noticed as well.
    ASSERT_EQ(ours.size(), theirs.size()) << "page " << page;
    for (const MeasuredWord& w : theirs) {
      // Text alone would not do, since words such as "column" and "line" occur more than once on a
      // page; the one rectangle has to fit too.
      const bool found = std::any_of(ours.begin(), ours.end(), [&](const PdfSearchHit& h) {
        return h.match == w.text && h.rects.size() == 1 && agrees(h.rects[0], w);
      });
      EXPECT_TRUE(found) << "page " << page << ": " << w.text << " at " << w.x_min << "," << w.y_min;
    }
  }
}

TEST_F(GhostscriptAgreement, SearchAndFindHits) {
  const u32 doc = open_pdf(pdf_);
  for (const char* query : {"column", "words", "code", "Turned", "page"}) {
    std::vector<MeasuredWord> theirs;
    for (const MeasuredWord& w : words_) {
      std::string lower = w.text;
      // The character goes through unsigned char because tolower is undefined for negative values.
      // Both sides are lowered, so "Turned" matches "Turned" and "turned", as the search is
      // expected to do.
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      std::string q = query;
      std::transform(q.begin(), q.end(), q.begin(), [](unsigned char c) { return std::tolower(c); });
      if (lower == q) theirs.push_back(w);
    }
    // Without a measured word the query would prove nothing.
    ASSERT_FALSE(theirs.empty()) << query;
    std::size_t searched = 0;
    for (int page = 0; page < 2; ++page) {
      // With true as the last argument the hits are whole words, which is why they can be compared
      // with complete pdftotext words. The search goes page by page and its hits are added up.
      for (const auto& hit : answer<List<PdfSearchHit>>(call(kSearchPage, doc, static_cast<u32>(page),
                                                              std::string(query), true))) {
        ++searched;
        ASSERT_EQ(hit.rects.size(), 1u) << query;
        EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(),
                                [&](const MeasuredWord& w) { return w.page == page && agrees(hit.rects[0], w); }))
            << "search " << query << " on page " << page;
      }
    }
    EXPECT_EQ(searched, theirs.size()) << query;
    // One call covers the whole document, and each hit names its own page; the total must equal
    // that of the page searches.
    const auto found = answer<List<PdfTextHit>>(call(kFindText, doc, std::string(query), true));
    EXPECT_EQ(found.size(), theirs.size()) << query;
    for (const PdfTextHit& hit : found) {
      EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(), [&](const MeasuredWord& w) {
        return w.page == static_cast<int>(hit.page) && agrees(hit.rect, w);
      })) << "find " << query << " on page " << hit.page;
    }
  }
}

TEST_F(GhostscriptAgreement, ItemBoxesHoldTheirWords) {
  const u32 doc = open_pdf(pdf_);
  for (int page = 0; page < 2; ++page) {
    const auto items = answer<List<PdfTextItem>>(call(kTextItems, doc, static_cast<u32>(page)));
    const float W = display_width(page), H = display_height(page);
    for (const MeasuredWord& w : words_) {
      if (w.page != page) continue;
      const float q = size_of(w) / 4;
      // An item may hold several words, so its box need only reach the edges of the word, less the
      // tolerance, and may extend beyond them. Text and box must come from the same item.
      const bool held = std::any_of(items.begin(), items.end(), [&](const PdfTextItem& item) {
        const PdfNormRect& r = item.rect;
        return item.text.find(w.text) != std::string::npos && r.x * W <= w.x_min + 1 &&
               (r.x + r.w) * W >= w.x_max - 1 && r.y * H <= w.y_min + q && (r.y + r.h) * H >= w.y_max - q;
      });
      EXPECT_TRUE(held) << "page " << page << ": " << w.text;
    }
  }
}

TEST_F(GhostscriptAgreement, SearchCountsWhatPdftotextShows) {
  const u32 doc = open_pdf(pdf_);
  // These queries also occur inside longer words: "here" counts twice in "code sample here and
  // there". They are lower case already, so only the line is lowered.
  for (const char* query : {"line", "the", "column", "or", "e", "here"}) {
    std::size_t theirs = 0;
    for (std::string line : lines_) {
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
      // The search resumes after the end of a match, so overlapping matches are not counted.
      for (std::size_t at = line.find(query); at != std::string::npos; at = line.find(query, at + std::strlen(query))) {
        ++theirs;
      }
    }
    std::size_t ours = 0;
    for (u32 page = 0; page < 2; ++page) {
      ours += answer<List<PdfSearchHit>>(call(kSearchPage, doc, page, std::string(query), false)).size();
    }
    EXPECT_EQ(ours, theirs) << query;
  }
}

}  // namespace
}  // namespace folvane::test
