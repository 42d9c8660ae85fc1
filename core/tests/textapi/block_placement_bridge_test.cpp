// Block placement through the bridge (id 59).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::PdfBlockPlacement;

// Each call adds one text object, so the nth line has index n - 1. The text is not escaped, so it
// must not contain a backslash or an unmatched parenthesis.
std::string line(const char* text, float size, float x, float y) {
  return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
         ") Tj ET\n";
}

// A text object turned by `degrees` at (72, 700).
std::string turned_line(double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  // Rounding noise, such as a sine of 1.2e-16 at 180 degrees, becomes a plain 0 and is not written
  // as -0.000000.
  const auto v = [](double x) { return std::to_string(std::fabs(x) < 1e-12 ? 0.0 : x); };
  // The matrix is a pure rotation, so the text keeps its size of 12.
  return "BT /F1 12 Tf " + v(std::cos(r)) + " " + v(std::sin(r)) + " " + v(-std::sin(r)) + " " + v(std::cos(r)) +
         " 72 700 Tm (Turned text) Tj ET\n";
}

// Returns the raw reply, so a caller can check either the value or the error.
Reply place(const std::string& content, const List<u32>& objects) {
  const u32 doc = open_pdf(text_pdf({{content}}));
  return call(kBlockPlacement, doc, u32{0}, objects);
}

TEST(BlockPlacementBridge, ThreeLines) {
  const auto p = answer<PdfBlockPlacement>(place(
      line("First line", 12, 72, 700) + line("Second line", 12, 72, 686) + line("Third line", 12, 72, 672), {0, 1, 2}));
  // Line height, font size and width are in points, while baselines and lefts are fractions of the
  // page.
  EXPECT_FLOAT_EQ(p.lineHeight, 14);
  ASSERT_EQ(p.baselines.size(), 3u);
  ASSERT_EQ(p.lefts.size(), 3u);
  // Measured from the top of the page: (842 - 700) / 842 = 0.16865, then 156 / 842 and 170 / 842.
  const float baselines[] = {0.16865f, 0.18527f, 0.20190f};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(p.baselines[i], baselines[i], 5e-6) << i;
    EXPECT_FLOAT_EQ(p.lefts[i], 72.0f / 595) << i;
  }
  EXPECT_FLOAT_EQ(p.fontSize, 12);
  EXPECT_GT(p.width, 50);
  EXPECT_LT(p.width, 70);
}

// An outlying gap does not shift the result: 14, 14 and 30 give 14, where the mean would be 19.3.
// A single line borrows the gap to the next line on the page, though that line was not requested,
// if its left edge, distance and size are close enough. Otherwise the height is 1.2 × 12 = 14.4.
TEST(BlockPlacementBridge, LineHeight) {
  const struct {
    const char* what;
    std::string content;
    List<u32> objects;
    float line_height;
  } cases[] = {
      {"gaps 14, 14, 30",
       line("One", 12, 72, 700) + line("Two", 12, 72, 686) + line("Three", 12, 72, 672) + line("Four", 12, 72, 642),
       {0, 1, 2, 3},
       14},
      {"two lines", line("One", 12, 72, 700) + line("Two", 12, 72, 684), {0, 1}, 16},
      {"one line, the next 14 below and 1 right", line("Single", 12, 72, 700) + line("next", 12, 73, 686), {0}, 14},
      {"the next 5 to the right", line("Single", 12, 72, 700) + line("next", 12, 77, 686), {0}, 14.4f},
      {"the next 40 below", line("Single", 12, 72, 700) + line("next", 12, 73, 660), {0}, 14.4f},
      {"the next in 9 points", line("Single", 12, 72, 700) + line("next", 9, 73, 686), {0}, 14.4f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(answer<PdfBlockPlacement>(place(c.content, c.objects)).lineHeight, c.line_height, 1e-4) << c.what;
  }
}

TEST(BlockPlacementBridge, RequestedObjects) {
  const std::string two = line("One", 12, 72, 700) + line("Two", 12, 72, 686);
  // There is one left per line, so the size of the list tells how many lines were kept.
  EXPECT_EQ(answer<PdfBlockPlacement>(place(two, {1, 0, 1})).lefts.size(), 2u) << "repeats count once";
  EXPECT_EQ(answer<PdfBlockPlacement>(place(two, {7, 1, 9})).lefts.size(), 1u) << "gone objects are dropped";
  // The image takes index 0 and moves the two text objects to 1 and 2.
  const std::string image_first = "q 20 0 0 20 40 780 cm /Im1 Do Q\n" + two;
  // An empty list, an image alone and indexes past the end each leave no text object, and give the
  // same error.
  for (const List<u32>& objects : {List<u32>{}, List<u32>{0}, List<u32>{5, 6}}) {
    EXPECT_EQ(error_of(place(image_first, objects)), "PDF-fout: tekstobjecten niet (meer) gevonden");
  }
}

// The limit lies between 0.5 and 1 degree either way. Text at 180 degrees has a level baseline but
// is refused as well.
TEST(BlockPlacementBridge, OnlyHorizontalText) {
  const struct {
    double degrees;
    bool laid_out;
  } cases[] = {{0.5, true}, {-0.5, true}, {1, false}, {90, false}, {180, false}};
  for (const auto& c : cases) {
    const Reply r = place(turned_line(c.degrees), {0});
    if (c.laid_out) {
      EXPECT_EQ(r.action, 0) << c.degrees << ": " << r.text();
    } else {
      EXPECT_EQ(error_of(r), "PDF-fout: ROTATED: gedraaide tekst") << c.degrees;
    }
  }
  // Width and height are scaled differently here, but the baseline stays horizontal.
  EXPECT_EQ(place("BT /F1 12 Tf 0.8 0 0 1 72 700 Tm (Narrow) Tj ET", {0}).action, 0) << "a scaled matrix is not turned";
}

}  // namespace
}  // namespace folvane::test
