// Decoding a picked picture: straight alpha, scaled decoding, refusing a
// declared size that is too large before decoding, and bytes that are no
// picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QtEndian>

#include "core/async/user_error.h"
#include "core/edit_session/picked_image.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Makes picture bytes in memory and checks what PickedImage decodes or refuses. Real images are
// encoded through Qt, while PNGs whose declared size doesn't match their pixel data are put
// together chunk by chunk with their own checksums. Refusals are compared by the text of the
// UserError, both from the direct decodeNow and from the future that decode returns.
QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The CRC-32 of PNG chunks.
quint32 pngCrc(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<uchar>(c);
    // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is mixed in for set bits without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// One PNG chunk: length, type, data and CRC.
QByteArray chunk(const char* type, const QByteArray& data) {
  // The CRC covers type and data but not the length, so these two are joined before it is
  // computed.
  const QByteArray body = QByteArray(type) + data;
  char length[4], crc[4];
  qToBigEndian<quint32>(static_cast<quint32>(data.size()), length);
  qToBigEndian<quint32>(pngCrc(body), crc);
  return QByteArray(length, 4) + body + QByteArray(crc, 4);
}

// A PNG whose header declares width x height, with a few bytes of pixel
// data that are far too few for it.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
  char fields[13];
  qToBigEndian(width, fields);
  qToBigEndian(height, fields + 4);
  fields[8] = 8;  // bit depth
  fields[9] = 6;  // RGBA
  fields[10] = fields[11] = fields[12] = 0;
  // The explicit lengths matter: the IDAT bytes end in a zero that a plain C string would lose.
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", QByteArray(fields, 13)) +
         chunk("IDAT", QByteArray("\x78\x9c\x03\x00", 4)) + chunk("IEND", QByteArray());
}

// An empty result means the bytes were decoded. Exceptions other than UserError pass through and
// fail the test.
QString failureOf(const QByteArray& bytes) {
  try {
    PickedImage::decodeNow(bytes);
  } catch (const UserError& e) {
    return e.text();
  }
  return QString();
}

TEST(PickedImage, KeepsStraightAlpha) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(QColor(200, 100, 50, 128));
  image.setPixelColor(2, 1, QColor(10, 20, 30, 0));
  auto future = PickedImage::decode(png(image));
  ASSERT_TRUE(test::waitFor(future));
  const PickedImage picked = future.result();
  ASSERT_EQ(picked.width, 3);
  ASSERT_EQ(picked.height, 2);
  ASSERT_EQ(picked.rgba.size(), 3 * 2 * 4);
  const auto* px = reinterpret_cast<const uchar*>(picked.rgba.constData());
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{200, 100, 50, 128}));
  // Pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20. Its colour is left unchecked because it is
  // fully transparent.
  const uchar* last = px + (1 * 3 + 2) * 4;
  EXPECT_EQ(last[3], 0);
}

TEST(PickedImage, ALongSideComesDownToTheLimit) {
  // The longer side is limited to 2000 and the other follows in proportion: 1000 * 2000 / 3000 =
  // 666.7, rounded to 667. A side of exactly 2000 is kept.
  struct Case {
    QSize in, out;
  } cases[] = {
      {{3000, 1000}, {2000, 667}},
      {{1000, 3000}, {667, 2000}},
      {{2000, 2000}, {2000, 2000}},
      {{640, 480}, {640, 480}},
  };
  for (const auto& c : cases) {
    QImage image(c.in, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const PickedImage picked = PickedImage::decodeNow(png(image));
    EXPECT_EQ(QSize(picked.width, picked.height), c.out) << c.in.width() << "x" << c.in.height();
    EXPECT_EQ(picked.rgba.size(), qsizetype(c.out.width()) * c.out.height() * 4);
    EXPECT_EQ(picked.image.size(), c.out);
  }
}

TEST(PickedImage, RefusesWhatIsTooLargeOrNoPicture) {
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(failureOf(pngHeaderOnly(100000, 100000)), "de afbeelding is te groot");
  EXPECT_LT(timer.elapsed(), 2000) << "refused from the header, before decoding";
  EXPECT_EQ(failureOf(QByteArray("dit is geen afbeelding")), "geen leesbare afbeelding");
  EXPECT_EQ(failureOf(QByteArray()), "geen leesbare afbeelding");
  // This size is acceptable, so the refusal comes from the missing pixel data instead of the
  // header.
  EXPECT_EQ(failureOf(pngHeaderOnly(10, 10)), "geen leesbare afbeelding");

  auto future = PickedImage::decode(QByteArray("\x89PNG broken", 11));
  ASSERT_TRUE(test::waitFor(future));
  try {
    // waitForFinished throws the exception stored in the future again, which brings the failure of
    // the other thread of work to this catch.
    future.waitForFinished();
    ADD_FAILURE() << "decoded bytes that are no picture";
  } catch (const UserError& e) {
    EXPECT_EQ(e.text(), "geen leesbare afbeelding");
  }
}

}  // namespace
}  // namespace folvane::app
