// Checking the pixels of a new image and their byte order for PDFium.
#include <gtest/gtest.h>

#include "edit/image_pixels.h"

namespace folvane::edit {
namespace {

TEST(ImagePixels, ByteCountMustBeWidthTimesHeightTimesFour) {
  const struct {
    std::uint32_t w, h;
    std::size_t bytes;
    const char* problem;  // null: sound
  } cases[] = {
      {2, 2, 15, "ongeldige afbeelding: 2x2, 15 bytes"},
      {2, 2, 16, nullptr},
      {0, 10, 0, "ongeldige afbeelding: 0x10, 0 bytes"},
      {10, 0, 0, "ongeldige afbeelding: 10x0, 0 bytes"},
      {1, 1, 4, nullptr},
      // width × height × 4 wraps around in 32 bits (and in 64 for the last).
      {65536, 16384, 0, "ongeldige afbeelding: 65536x16384, 0 bytes"},
      {4294967295u, 4294967295u, 4, "ongeldige afbeelding: 4294967295x4294967295, 4 bytes"},
  };
  for (const auto& c : cases) {
    const auto problem = image_problem(c.w, c.h, c.bytes);
    if (c.problem) {
      EXPECT_EQ(problem, std::optional<std::string>(c.problem));
    } else {
      EXPECT_FALSE(problem.has_value()) << *problem;
    }
  }
}

TEST(ImagePixels, PdfiumSizesAreSigned32Bit) {
  EXPECT_TRUE(fits_pdfium_bitmap(2000, 2000));
  EXPECT_FALSE(fits_pdfium_bitmap(600000000, 1));
  EXPECT_FALSE(fits_pdfium_bitmap(30000, 30000));
}

TEST(ImagePixels, RedAndBlueSwapAlphaStays) {
  const bridge::Bytes rgba = {1, 2, 3, 4, 255, 0, 0, 0};
  EXPECT_EQ(bgra_copy(rgba), (bridge::Bytes{3, 2, 1, 4, 0, 0, 255, 0}));
}

}  // namespace
}  // namespace folvane::edit
