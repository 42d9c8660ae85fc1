// The JPEG wrapper answers every libjpeg failure as a result instead of
// letting libjpeg end the process, and compares the header before decoding.
#include "compress/pdf_fixture.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>

#include "compress/jpeg_codec.h"

namespace folvane::test {
namespace {

using compress::decode_jpeg;
using compress::encode_jpeg;
using compress::JpegGeometry;

Bytes as_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(JpegCodec, EncodesAndDecodesGreyAndRgb) {
  for (int components : {1, 3}) {
    SCOPED_TRACE(components);
    const JpegGeometry g{120, 80, components};
    const auto jpeg = encode_jpeg(photo_pixels(120, 80, components), g, 75);
    ASSERT_TRUE(jpeg);
    const auto pixels = decode_jpeg(jpeg->data(), jpeg->size(), g);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->size(), 120u * 80u * components);
  }
}

TEST(JpegCodec, RefusesWhatItCannotOrMayNotDecode) {
  const Bytes rgb = as_bytes(jpeg(photo_pixels(64, 48, 3), 64, 48, 3));
  const Bytes cmyk = as_bytes(jpeg(photo_pixels(64, 48, 4), 64, 48, 4));
  const Bytes truncated(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(rgb.size() / 2));
  const Bytes garbage(500, 0x5A);
  struct Case {
    const char* what;
    const Bytes& data;
    JpegGeometry expected;
  };
  const std::vector<Case> cases = {
      {"garbage", garbage, {64, 48, 3}},
      {"cut off halfway", truncated, {64, 48, 3}},
      {"width disagrees with the header", rgb, {65, 48, 3}},
      {"height disagrees with the header", rgb, {64, 47, 3}},
      {"colour JPEG where grey is declared", rgb, {64, 48, 1}},
      {"CMYK JPEG", cmyk, {64, 48, 3}},
      {"a size past the decoding cap", rgb, {60000, 60000, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(decode_jpeg(c.data.data(), c.data.size(), c.expected));
  }
}

TEST(JpegCodec, EncoderRefusalComesBackAsNoResult) {
  // libjpeg's own limit is 65500 pixels a side.
  const JpegGeometry wide{65535, 1, 1};
  EXPECT_FALSE(encode_jpeg(Bytes(65535, 128), wide, 75));
  EXPECT_FALSE(encode_jpeg(Bytes(16, 128), {4, 4, 1}, 0));
}

}  // namespace
}  // namespace folvane::test
