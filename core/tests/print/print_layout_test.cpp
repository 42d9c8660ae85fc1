// The sheet list and the geometry of a sheet, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "print/print_layout.h"

namespace folvane::print {
namespace {

struct SheetCase {
  const char* name;
  u32 pages;
  PrintChoice choice;
  std::vector<u32> sheets;  // 0-based
};

TEST(SheetList, Table) {
  const SheetCase cases[] = {
      {"all pages", 3, {false, 0, 0, 1, false}, {0, 1, 2}},
      {"pages 2-3, 2 copies, uncollated", 5, {true, 2, 3, 2, false}, {1, 1, 2, 2}},
      {"pages 2-3, 2 copies, collated", 5, {true, 2, 3, 2, true}, {1, 2, 1, 2}},
      {"range 0-0 prints page 1", 5, {true, 0, 0, 1, false}, {0}},
      {"end below start prints the start page", 5, {true, 4, 2, 1, false}, {3}},
      {"end beyond the last page stops there", 5, {true, 4, 99, 1, false}, {3, 4}},
      {"start beyond the last page prints the last", 5, {true, 9, 12, 1, false}, {4}},
      {"copies 0 counts as 1", 2, {false, 0, 0, 0, true}, {0, 1}},
      {"all pages, 3 copies, collated", 2, {false, 7, 7, 3, true}, {0, 1, 0, 1, 0, 1}},
      {"all pages, 2 copies, uncollated", 2, {false, 0, 0, 2, false}, {0, 0, 1, 1}},
  };
  for (const SheetCase& c : cases) {
    SheetList list(c.pages, c.choice);
    EXPECT_EQ(list.all(), c.sheets) << c.name;
    EXPECT_EQ(list.size(), c.sheets.size()) << c.name;
  }
}

TEST(SheetList, LongDocumentsAndManyCopies) {
  // All pages of a document longer than the dialog's numbers reach.
  SheetList all(70000, PrintChoice{false, 0, 0, 1, false});
  EXPECT_EQ(all.size(), 70000u);
  EXPECT_EQ(all.at(69999), 69999u);
  // A range stops at page 65535.
  SheetList range(70000, PrintChoice{true, 65000, 69000, 1, false});
  EXPECT_EQ(range.first(), 64999u);
  EXPECT_EQ(range.last(), 65534u);
  // Copies are capped as a printer dialog caps them; nothing is allocated up
  // front however many sheets there are.
  SheetList many(70000, PrintChoice{false, 0, 0, std::numeric_limits<u32>::max(), true});
  EXPECT_EQ(many.copies(), kMaxCopies);
  EXPECT_EQ(many.size(), std::uint64_t{70000} * kMaxCopies);
  EXPECT_EQ(many.at(70000), 0u);
  EXPECT_EQ(many.at(70001), 1u);
}

struct PlaceCase {
  const char* name;
  float w, h;
  PrintCaps caps;
  SheetPlacement want;
};

TEST(PlaceSheet, Table) {
  const PrintCaps a4_300{2480, 3508, 300, 300};
  const PrintCaps a4_600{4960, 7016, 600, 600};
  const PlaceCase cases[] = {
      // Letter (612 × 792 pt, 2550 px wide at 300 dpi) is too wide for A4.
      {"letter shrinks to A4's width", 612, 792, a4_300, {false, 0, 149, 2480, 3209, 2480, 3209}},
      {"a small page is centred", 144, 72, PrintCaps{3508, 2480, 300, 300}, {false, 1454, 1090, 600, 300, 600, 300}},
      // A landscape page on a portrait area is turned and rendered taller
      // than wide.
      {"landscape A4 turned", 842, 595, a4_300, {true, 0, 0, 2479, 3508, 2479, 3508}},
      {"nearly square never turned", 600.8f, 600, a4_300, {false, 0, 515, 2480, 2477, 2480, 2477}},
      // A larger page shrinks until it touches two opposite edges.
      {"a large page shrinks", 1224, 1584, a4_300, {false, 0, 149, 2480, 3209, 2480, 3209}},
      // A 600-dpi device gets images at 300 dpi.
      {"600 dpi renders at half", 595, 842, a4_600, {false, 1, 0, 4958, 7016, 2479, 3508}},
      // 50 dpi counts as 72.
      {"50 dpi taken as 72", 72, 72, effective_caps(PrintCaps{500, 500, 50, 50}), {false, 214, 214, 72, 72, 72, 72}},
      {"a page without size is one pixel", 0, 0, a4_300, {false, 1239, 1753, 1, 1, 1, 1}},
  };
  for (const PlaceCase& c : cases) {
    const PrintCaps caps = effective_caps(c.caps);
    EXPECT_EQ(place_sheet(c.w, c.h, caps, render_factor(caps)), c.want) << c.name;
  }
}

TEST(PlaceSheet, RenderFactorAndRounding) {
  EXPECT_FLOAT_EQ(render_factor(PrintCaps{1, 1, 600, 1200}), 0.5f);
  EXPECT_FLOAT_EQ(render_factor(PrintCaps{1, 1, 150, 300}), 1.0f);
  EXPECT_FLOAT_EQ(render_factor(effective_caps(PrintCaps{1, 1, 50, 50})), 1.0f);
  EXPECT_EQ(saturating_round(2.5f), 3);
  EXPECT_EQ(saturating_round(-2.5f), -3);
  EXPECT_EQ(saturating_round(std::nanf("")), 0);
  EXPECT_EQ(saturating_round(1e20f), std::numeric_limits<int>::max());
  EXPECT_EQ(saturating_round(-1e20f), std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace folvane::print
