#pragma once
// The shadow under a page card or thumbnail: a close, sharp shadow one pixel
// down and a wide, soft one six pixels down, both in the theme's shadow
// colour, drawn as a few widening rounded outlines of falling strength.
//
// Drawn once as a small nine-patch picture (corners kept, the middle row and
// column stretched), a shadow of any size costs one picture per card and
// frame instead of seven translucent rounded shapes, which is most of a
// frame of a grid of cards when the window draws in software.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QQuickImageProvider>
#include <QSizeF>
#include <QVariantMap>

class QPainter;
class QQmlEngine;

namespace folvane::app {

// How far the shadow reaches past the sheet, in logical pixels.
inline constexpr double kShadowSpillSide = 13;
inline constexpr double kShadowSpillTop = 7;
inline constexpr double kShadowSpillBottom = 19;

// Paints the shadow of a sheet of `sheet` size whose top left corner is at
// the painter's origin.
void paintPageShadow(QPainter& painter, QSizeF sheet, const QColor& tint, double radius);

// The shadow as a nine-patch at `scale` device pixels per logical pixel: the
// picture covers the sheet and its spill, and the margins (in the picture's
// pixels) hold everything that is not flat along that edge.
struct PageShadowPatch {
  QImage image;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // The smallest sheet (logical pixels) the patch draws exactly.
  QSizeF minSheet;
};
PageShadowPatch makePageShadowPatch(const QColor& tint, double radius, double scale);

// Serves "image://folvane-shadow/<aarrggbb>/<radius>/<scale>".
class PageShadowImages : public QQuickImageProvider {
 public:
  static constexpr const char* kName = "folvane-shadow";
  PageShadowImages() : QQuickImageProvider(QQuickImageProvider::Image) {}
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
  // Adds the provider to `engine` unless it has it.
  static void installOn(QQmlEngine* engine);
};

// What PageShadow.qml asks: the source and margins of the patch.
class PageShadows : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // {source, left, top, right, bottom, minWidth, minHeight, scale}.
  Q_INVOKABLE QVariantMap patch(const QColor& tint, double radius, double scale) const;
};

}  // namespace folvane::app
