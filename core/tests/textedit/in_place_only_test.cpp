// Edits of pdfTeX pages that the content editor once left to a rewrite of
// the whole page: a word appended to a block whose lines are all kept (it
// wraps onto a line of its own), a block whose line holds TeX's curly
// quotes, and the removal of that block. Each is written in place: the
// page's other show operators stay byte for byte, no pixel outside the
// edited lines changes, and the file passes qpdf's check.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "textedit/page_readings.h"
#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

constexpr u32 kWidth = 612, kHeight = 792;

bridge::PdfRendered rendered(u32 doc, u32 page) {
  return answer<bridge::PdfRendered>(call(kRender, doc, page, kWidth, kHeight));
}

// The band of the edited lines on the rendered page, in pixels: from the
// block's left edge to the page's right one (a line written in a wider
// replacement font may run past the block's edge), from its top to its
// bottom grown by `below` line heights (where wrapped words go), and a
// margin.
struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
Area block_area(u32 doc, u32 page, const List<u32>& objects, float below) {
  float l = 1, t = 1, r = 0, b = 0, line = 0;
  for (const PdfTextItem& item : items(doc, page)) {
    if (std::find(objects.begin(), objects.end(), item.index) == objects.end()) continue;
    l = std::min(l, item.rect.x);
    t = std::min(t, item.rect.y);
    r = std::max(r, item.rect.x + item.rect.w);
    b = std::max(b, item.rect.y + item.rect.h);
    line = std::max(line, item.rect.h);
  }
  constexpr int kMargin = 3;
  return {static_cast<int>(l * kWidth) - kMargin, static_cast<int>(t * kHeight) - kMargin,
          static_cast<int>(std::max(r, below > 0 ? 1.0f : r) * kWidth) + kMargin,
          static_cast<int>((b + below * line * 1.6f) * kHeight) + kMargin};
}

// Pixels inside the area that are not white.
int inked_inside(const bridge::PdfRendered& a, const Area& area) {
  int inked = 0;
  for (u32 y = 0; y < a.height; ++y) {
    for (u32 x = 0; x < a.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
      const bool white = a.pixels[at] == 255 && a.pixels[at + 1] == 255 && a.pixels[at + 2] == 255;
      if (area.holds(static_cast<int>(x), static_cast<int>(y)) && !white) ++inked;
    }
  }
  return inked;
}

// Pixels that differ outside the area.
int changed_outside(const bridge::PdfRendered& a, const bridge::PdfRendered& b, const Area& area) {
  int changed = 0;
  for (u32 y = 0; y < a.height && y < b.height; ++y) {
    for (u32 x = 0; x < a.width && x < b.width; ++x) {
      if (area.holds(static_cast<int>(x), static_cast<int>(y))) continue;
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
      if (!std::equal(a.pixels.begin() + at, a.pixels.begin() + at + 4, b.pixels.begin() + at)) ++changed;
    }
  }
  return changed;
}

enum class Kind { append, remove };

TEST(InPlaceOnly, EditsOnceLeftToAWholePageRewriteAreWrittenWhereTheTextStands) {
  const struct {
    const char* manual;
    u32 page;
    const char* needle;  // the start of a line of the block
    Kind kind;
    const char* added;  // what the read-back text gains
  } cases[] = {
      // The last line holds TeX's curly quotes: its objects' quotes lie
      // outside their tight boxes' middles.
      {"gnucobol", 10, "X/Open COBOL (based", Kind::append, "Z\u00fcrich"},
      // One line, kept as it is: the appended word goes onto a new line.
      {"nettle", 30, "Maximum BLOWFISH key size", Kind::append, "Z\u00fcrich"},
      {"gnucobol", 10, "X/Open COBOL (based", Kind::remove, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.manual) + " " + c.needle + (c.kind == Kind::remove ? " (removed)" : ""));
    const Bytes before = manual(c.manual);
    const u32 doc = open_pdf(before);
    const std::optional<PdfTextBlock> block = block_with_line(doc, c.page, c.needle);
    ASSERT_TRUE(block);
    std::string joined;
    for (const Str& l : block->lines) joined += (joined.empty() ? "" : "\n") + std::string(l);
    const Area area = block_area(doc, c.page, block->objects, c.kind == Kind::append ? 1.0f : 0.0f);
    const bridge::PdfRendered was = rendered(doc, c.page);

    const Reply reply = c.kind == Kind::append
                            ? edit_block(doc, c.page, block->objects, joined + " Z\u00fcrich", builtin("helvetica"), true)
                            : remove_objects(doc, c.page, block->objects);
    ASSERT_EQ(reply.action, 0) << reply.text();
    const Bytes after = saved_bytes(doc);
    EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("checked.pdf", after) + "' >/dev/null 2>&1").status, 0);

    // Only the block's own operators went; every other one stands as it stood.
    const std::vector<Shown> old_ops = show_operators(before, c.page), new_ops = show_operators(after, c.page);
    EXPECT_LE(only_in(old_ops, new_ops).showing, block->objects.size());
    EXPECT_EQ(changed_outside(was, rendered(doc, c.page), area), 0);

    const std::string text = squeezed(page_text(after, c.page));
    if (c.kind == Kind::append) {
      EXPECT_NE(text.find(c.added), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find(squeezed(block->lines.front())), std::string::npos) << text;
      // Nothing of the block is drawn any more, its quotes neither.
      const Area inner{area.left + 4, area.top + 4, area.right - 4, area.bottom - 4};
      EXPECT_EQ(inked_inside(rendered(doc, c.page), inner), 0);
    }
  }
}

}  // namespace
}  // namespace folvane::test
