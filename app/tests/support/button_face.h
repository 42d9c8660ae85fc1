#pragma once
// A filled button's face as drawn: the theme's colour, not Material's own
// pink accent (the style's default), and not missing (a renderer that
// leaves out the face shows the surface behind it).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <cstdlib>

namespace folvane::test {

inline void expectFilledWith(const QImage& shot, QQuickItem* b, const QColor& want) {
  // Below the text, on the button's face.
  const QPointF at = b->mapToScene(QPointF(b->width() / 2, b->height() - 10));
  const QColor got = shot.pixelColor(at.toPoint());
  const auto distance = [](QColor a, QColor c) {
    return std::abs(a.red() - c.red()) + std::abs(a.green() - c.green()) + std::abs(a.blue() - c.blue());
  };
  EXPECT_GT(distance(got, QColor(0xE9, 0x1E, 0x63)), 90) << got.name().toStdString();
  EXPECT_LT(distance(got, want), 40) << got.name().toStdString() << " instead of " << want.name().toStdString();
}

}  // namespace folvane::test
