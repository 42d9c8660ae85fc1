#include "core/theme/page_shadow_image.h"

#include <QPainter>
#include <QQmlEngine>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace folvane::app {

namespace {

// Sizes and strengths beyond what a card can use are clamped, so a bad
// request makes a small picture.
double sane(double value, double low, double high) {
  return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

// The margins, in logical pixels, of what varies along each edge: the
// soft shadow's spill plus the furthest reach of a rounded corner.
double sideMargin(double radius) { return kShadowSpillSide + radius + 2; }
double topMargin(double radius) { return kShadowSpillTop + radius + 8; }
double bottomMargin(double radius) { return kShadowSpillBottom + radius - 1; }

// The margins at `scale` (one row and column between them) and the sheet
// that fills exactly that picture.
PageShadowPatch patchLayout(double radius, double scale) {
  PageShadowPatch patch;
  patch.left = patch.right = static_cast<int>(std::ceil(sideMargin(radius) * scale));
  patch.top = static_cast<int>(std::ceil(topMargin(radius) * scale));
  patch.bottom = static_cast<int>(std::ceil(bottomMargin(radius) * scale));
  patch.minSheet = QSizeF((patch.left + patch.right + 1) / scale - 2 * kShadowSpillSide,
                          (patch.top + patch.bottom + 1) / scale - kShadowSpillTop - kShadowSpillBottom);
  return patch;
}

}  // namespace

void paintPageShadow(QPainter& painter, QSizeF sheet, const QColor& tint, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const auto outline = [&](QRectF rect, double cornerRadius, double strength) {
    QColor color = tint;
    color.setAlphaF(static_cast<float>(tint.alphaF() * strength));
    painter.setBrush(color);
    const double r = std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2);
    painter.drawRoundedRect(rect, r, r);
  };
  // Close shadow: offset (0, 1), blur 2.
  outline(QRectF(-1, 0, sheet.width() + 2, sheet.height() + 2), radius + 1, 0.5);
  // Soft shadow: offset (0, 6), blur 18, spread -2.
  for (int index = 0; index < 6; ++index) {
    const double grow = -2 + index * 3;
    outline(QRectF(-grow, 6 - grow, sheet.width() + 2 * grow, sheet.height() + 2 * grow),
            radius + std::max(grow, 0.0), 0.16 * (6 - index) / 6);
  }
  painter.restore();
}

PageShadowPatch makePageShadowPatch(const QColor& tint, double radius, double scale) {
  radius = sane(radius, 0, 32);
  scale = sane(scale, 1, 8);
  PageShadowPatch patch = patchLayout(radius, scale);
  patch.image = QImage(patch.left + patch.right + 1, patch.top + patch.bottom + 1, QImage::Format_ARGB32_Premultiplied);
  patch.image.fill(Qt::transparent);
  QPainter painter(&patch.image);
  painter.scale(scale, scale);
  painter.translate(kShadowSpillSide, kShadowSpillTop);
  paintPageShadow(painter, patch.minSheet, tint, radius);
  return patch;
}

QImage PageShadowImages::requestImage(const QString& id, QSize* size, const QSize&) {
  const QStringList parts = id.split(QLatin1Char('/'));
  bool ok = parts.size() == 3;
  const uint argb = ok ? parts[0].toUInt(&ok, 16) : 0;
  const double radius = ok ? parts[1].toDouble(&ok) : 0;
  const double scale = ok ? parts[2].toDouble(&ok) : 1;
  QImage image = ok ? makePageShadowPatch(QColor::fromRgba(argb), radius, scale).image : QImage();
  if (size != nullptr) *size = image.size();
  return image;
}

void PageShadowImages::installOn(QQmlEngine* engine) {
  if (engine != nullptr && engine->imageProvider(QLatin1String(kName)) == nullptr)
    engine->addImageProvider(QLatin1String(kName), new PageShadowImages);
}

QVariantMap PageShadows::patch(const QColor& tint, double radius, double scale) const {
  radius = sane(radius, 0, 32);
  scale = sane(scale, 1, 8);
  // The margins only; the picture is made when the image is asked for.
  const PageShadowPatch layout = patchLayout(radius, scale);
  const QString source = QStringLiteral("image://%1/%2/%3/%4")
                             .arg(QLatin1String(PageShadowImages::kName))
                             .arg(tint.rgba(), 8, 16, QLatin1Char('0'))
                             .arg(radius)
                             .arg(scale);
  return {{QStringLiteral("source"), source},
          {QStringLiteral("left"), layout.left},
          {QStringLiteral("right"), layout.right},
          {QStringLiteral("top"), layout.top},
          {QStringLiteral("bottom"), layout.bottom},
          {QStringLiteral("minWidth"), layout.minSheet.width()},
          {QStringLiteral("minHeight"), layout.minSheet.height()},
          {QStringLiteral("scale"), scale}};
}

}  // namespace folvane::app
