// The page shadow's nine-patch picture: stretched to a sheet's size as
// BorderImage does, it is the shadow painted at that size; the provider
// serves the picture the margins belong to and refuses names it cannot read.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "core/theme/page_shadow_image.h"

namespace folvane::app {
namespace {

// The picture stretched to `size` pixels: corners kept, the one middle row
// and column repeated.
QImage stretch(const PageShadowPatch& patch, QSize size) {
  QImage out(size, patch.image.format());
  const int width = patch.image.width();
  const int height = patch.image.height();
  // Maps a target coordinate to one in the patch. With first 10, last 12, full 23 and total 100: 5
  // stays 5, 50 falls in the middle and gives 10, 88 gives 23 - 12 = 11 and 99 gives 22. The total
  // must be at least first + last, or the two corners would overlap.
  const auto from = [](int at, int first, int last, int full, int total) {
    if (at < first) return at;
    if (at >= total - last) return full - (total - at);
    return first;
  };
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      out.setPixel(x, y,
                   patch.image.pixel(from(x, patch.left, patch.right, width, size.width()),
                                     from(y, patch.top, patch.bottom, height, size.height())));
  return out;
}

// The reference picture: the shadow painted directly at the sheet's full size, with room around it
// for the spill. That room is the same left and right but has its own value above and below.
QImage painted(QSizeF sheet, const QColor& tint, double radius, double scale) {
  QImage out(std::lround((sheet.width() + 2 * kShadowSpillSide) * scale),
             std::lround((sheet.height() + kShadowSpillTop + kShadowSpillBottom) * scale),
             QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before the shadow is blended onto it.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  // Scaling comes before translating, so the spill offsets and the sheet stay in unscaled units;
  // at scale 2 an offset of 10 moves the sheet 20 pixels.
  painter.scale(scale, scale);
  painter.translate(kShadowSpillSide, kShadowSpillTop);
  paintPageShadow(painter, sheet, tint, radius);
  return out;
}

// The largest gap in a single channel over all pixels. It walks the size of `a` and reads `b` at
// the same places, so `b` must not be smaller.
int largestDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                        std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

struct ShadowCase {
  const char* name;
  QSizeF sheet;
  double radius;
  double scale;
  QRgb tint;
};

TEST(PageShadowPatch, StretchedToASheetItIsTheShadowPaintedAtThatSize) {
  const ShadowCase cases[] = {
      {"page card", {112, 158}, 2, 1, 0xFF000000},
      {"theme tint", {112, 158}, 2, 1, 0x1F1B1D22},
      {"landscape page", {300, 120}, 2, 1, 0xFF000000},
      {"merge row, large corners", {240, 56}, 12, 1, 0xFF204060},
      {"double density", {100, 140}, 2, 2, 0xFF000000},
      {"smallest sheet", {0, 0}, 2, 1, 0xFF000000},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // fromRgba keeps the tint's alpha byte, which the QColor(QRgb) constructor would ignore; the
    // 0x1F tint depends on it.
    const PageShadowPatch patch = makePageShadowPatch(QColor::fromRgba(c.tint), c.radius, c.scale);
    ASSERT_FALSE(patch.image.isNull());
    EXPECT_EQ(patch.image.width(), patch.left + patch.right + 1);
    EXPECT_EQ(patch.image.height(), patch.top + patch.bottom + 1);
    // The {0, 0} case stands for the patch's own minimum sheet, the size at which the corners have
    // the least room between them.
    const QSizeF sheet = c.sheet.isEmpty() ? patch.minSheet : c.sheet;
    const QImage exact = painted(sheet, QColor::fromRgba(c.tint), c.radius, c.scale);
    // The soft shadow reaches the picture's edges: nothing is cut off.
    EXPECT_GT(qAlpha(exact.pixel(exact.width() / 2, exact.height() - 2)), 0);
    // One step per channel is allowed for rounding.
    EXPECT_LE(largestDifference(stretch(patch, exact.size()), exact), 1);
  }
}

TEST(PageShadowPatch, TheProviderServesThePictureTheMarginsBelongTo) {
  PageShadowImages provider;
  const QVariantMap wanted = PageShadows().patch(QColor::fromRgba(0x1F1B1D22), 12, 2);
  const QString source = wanted.value("source").toString();
  const QString prefix = QStringLiteral("image://folvane-shadow/");
  ASSERT_TRUE(source.startsWith(prefix)) << source.toStdString();
  QSize size;
  // Qt Quick hands a provider only the part of the URL after its name, so the prefix is cut off
  // here in the same way.
  const QImage served = provider.requestImage(source.mid(prefix.size()), &size, QSize());
  const PageShadowPatch patch = makePageShadowPatch(QColor::fromRgba(0x1F1B1D22), 12, 2);
  EXPECT_EQ(size, patch.image.size());
  EXPECT_EQ(served, patch.image);
  EXPECT_EQ(wanted.value("left").toInt(), patch.left);
  EXPECT_EQ(wanted.value("right").toInt(), patch.right);
  EXPECT_EQ(wanted.value("top").toInt(), patch.top);
  EXPECT_EQ(wanted.value("bottom").toInt(), patch.bottom);
  EXPECT_DOUBLE_EQ(wanted.value("minWidth").toDouble(), patch.minSheet.width());
  EXPECT_DOUBLE_EQ(wanted.value("minHeight").toDouble(), patch.minSheet.height());
}

TEST(PageShadowPatch, UnreadableNamesAndWildSizesGiveNoOrASmallPicture) {
  PageShadowImages provider;
  // A name has three parts, tint, radius and scale, divided by slashes. One part, four parts, or a
  // part that does not parse gives a null image.
  for (const char* id : {"", "ff000000", "zz/2/1", "ff000000/x/1", "ff000000/2/1/9"}) {
    SCOPED_TRACE(id);
    // A size no picture can have, so the check shows that the provider itself wrote 0 x 0.
    QSize size(-5, -5);
    EXPECT_TRUE(provider.requestImage(QString::fromLatin1(id), &size, QSize()).isNull());
    EXPECT_EQ(size, QSize(0, 0));
  }
  // These do parse as numbers, but are huge, negative or not finite. A picture must still come
  // back, of at most 1,440,000 pixels.
  for (const char* id : {"ff000000/1e300/1e300", "ff000000/nan/inf", "ff000000/-4/-1"}) {
    SCOPED_TRACE(id);
    QSize size;
    const QImage image = provider.requestImage(QString::fromLatin1(id), &size, QSize());
    EXPECT_FALSE(image.isNull());
    EXPECT_LE(image.width() * image.height(), 1200 * 1200);
  }
}

}  // namespace
}  // namespace folvane::app
