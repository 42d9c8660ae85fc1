// A block edit writes only the lines whose text changed. The lines it did
// not change keep their show operators byte for byte, whatever their glyphs
// read as (TeX's curly quotes come back as straight ones and cannot be set
// again in the block's font), and a replacement font goes only to the lines
// the block's own font cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "textedit/page_readings.h"
#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

struct NewLine {
  const char* old_start;  // the start of the block's line that changes
  const char* text;       // its new text
  const char* font;       // the font it is written in (part of the base name)
};

TEST(UnchangedLines, OnlyTheChangedLinesAreWrittenEachInTheFontItNeeds) {
  const struct {
    const char* manual;
    u32 page;
    const char* needle;  // the start of an unchanged line of the block
    std::vector<NewLine> changed;
    bool helvetica;  // Helvetica given as the replacement font
    bool replaced;
    std::vector<std::pair<const char*, const char*>> kept;  // objects of unchanged lines and their font
  } cases[] = {
      // The first line's closing quotes read as straight ones, which CMR10
      // cannot show: the edit of the third line is still set in CMR10.
      {"gnucobol",
       9,
       "With the",
       {{"with these dialects", "with these dialects therefore may only work with GnuCOBOL. COBOL sources may need a",
         "CMR10"}},
       false,
       false,
       {}},
      // Of two changed lines only the one with the euro sign needs the
      // replacement font; the other stays in CMR10.
      {"gnucobol",
       9,
       "With the",
       {{"with these dialects", "with these dialects therefore may only work with GnuCOBOL. COBOL sources may need a",
         "CMR10"},
        {"change because", "change because of reserved words in GnuCOBOL, at \u20ac 5 words word-1 and word-2",
         "Helvetica"}},
       true,
       true,
       {}},
      // nettle's manual: the line with the euro sign in Helvetica, the
      // typewriter words of the lines below in their own face.
      {"nettle",
       10,
       "If an application uses only",
       {{"hash functions", "hash functions, and the like), it costs \u20ac 0 to link with -lnettle. If an application also",
         "Helvetica"}},
       true,
       true,
       {{"-lhogweed", "CMTT10"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed.back().text);
    const Bytes before = manual(c.manual);
    const u32 doc = open_pdf(before);
    std::optional<PdfTextBlock> block;
    for (const PdfTextBlock& b : blocks(doc, c.page)) {
      for (const Str& l : b.lines) {
        if (std::string(l).starts_with(c.needle)) block = b;
      }
    }
    ASSERT_TRUE(block);
    List<Str> lines = block->lines;
    std::string old_letters, text = page_text(before, c.page);
    for (const NewLine& n : c.changed) {
      bool found = false;
      for (Str& l : lines) {
        if (!std::string(l).starts_with(n.old_start)) continue;
        found = true;
        old_letters += letters(l);
        const std::size_t at = text.find(std::string(l));
        ASSERT_NE(at, std::string::npos) << std::string(l);
        text.replace(at, std::string(l).size(), n.text);
        l = Str(n.text);
      }
      ASSERT_TRUE(found) << n.old_start;
    }
    std::string joined;
    for (const Str& l : lines) joined += (joined.empty() ? "" : "\n") + std::string(l);

    // Re-wrapped to the block's widths, as the editor asks for a block of
    // several lines.
    const Reply reply =
        edit_block(doc, c.page, block->objects, joined, c.helvetica ? builtin("helvetica") : kNoFallback, true);
    EXPECT_EQ(reply.action, 0) << reply.text();
    if (reply.action != 0) continue;
    EXPECT_EQ(reply.value<PdfBlockEditResult>().flag, c.replaced);
    const Bytes after = saved_bytes(doc);
    EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("checked.pdf", after) + "' >/dev/null 2>&1").status, 0);

    // Only the changed lines' operators went, one new one each came; every
    // other show operator of the page stands as it stood.
    const std::vector<Shown> was = show_operators(before, c.page), is = show_operators(after, c.page);
    EXPECT_EQ(letters(only_in(was, is).bytes), old_letters);
    EXPECT_EQ(only_in(is, was).showing, c.changed.size());
    // The page reads as before but for the edited words.
    EXPECT_EQ(words_of(page_text(after, c.page)), words_of(text));
    // Each changed line in the font it needs.
    for (const NewLine& n : c.changed) {
      bool seen = false;
      for (const PdfTextItem& item : items(doc, c.page)) {
        if (squeezed(item.text) != squeezed(n.text)) continue;
        seen = true;
        EXPECT_NE(std::string(item.baseFont).find(n.font), std::string::npos) << item.baseFont << " " << n.text;
      }
      EXPECT_TRUE(seen) << n.text;
    }
    for (const auto& [word, font] : c.kept) {
      bool seen = false;
      for (const PdfTextItem& item : items(doc, c.page)) {
        if (squeezed(item.text) != word) continue;
        seen = true;
        EXPECT_NE(std::string(item.baseFont).find(font), std::string::npos) << item.baseFont << " " << word;
      }
      EXPECT_TRUE(seen) << word;
    }
  }
}

}  // namespace
}  // namespace folvane::test
