// Every symbol of the three symbol sets, drawn by the painted item beside the
// same path drawn by a QtQuick.Shapes Shape (how the symbols were drawn
// before), at the sizes the screens use: the two agree pixel for pixel but
// along the outline, where the painted item smooths its edges.
#include <gtest/gtest.h>

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <memory>

#include "support/qt_app.h"

namespace folvane::test {
namespace {

constexpr int kColumns = 12;

// Pairs of cells, `size` wide, `kColumns` pairs to a row: the component's
// symbol on the left, the Shape on the right.
QByteArray pairsQml(const QString& component, int size) {
  return QStringLiteral(R"(
import QtQuick
import QtQuick.Shapes
import Folvane
Window {
    id: win
    readonly property int cell: %2 + 4
    property var names: Object.keys(probe.paths)
    width: %3 * 2 * cell
    height: Math.ceil(names.length / %3) * cell
    visible: true
    color: "white"
    %1 { id: probe; visible: false }
    Repeater {
        model: win.names
        Item {
            required property int index
            required property string modelData
            x: (index % %3) * 2 * win.cell
            y: Math.floor(index / %3) * win.cell
            %1 { x: 2; y: 2; name: modelData; size: %2; color: "black" }
            Shape {
                x: win.cell + 2; y: 2
                width: 24; height: 24
                scale: %2 / 24
                transformOrigin: Item.TopLeft
                ShapePath {
                    fillColor: "black"
                    strokeColor: "transparent"
                    fillRule: ShapePath.OddEvenFill
                    PathSvg { path: probe.paths[modelData] }
                }
            }
        }
    }
}
)")
      .arg(component)
      .arg(size)
      .arg(kColumns)
      .toUtf8();
}

bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

struct Comparison {
  int differing = 0;       // pixels dark in one drawing only
  int offOutline = 0;      // of those, pixels not beside the Shape's outline
  int shapePixels = 0;     // dark pixels of the Shape
};

Comparison compareCell(const QImage& image, int left, int right, int top, int cell) {
  Comparison c;
  for (int y = 0; y < cell; ++y) {
    for (int x = 0; x < cell; ++x) {
      const bool shape = dark(image, right + x, top + y);
      c.shapePixels += shape;
      if (dark(image, left + x, top + y) == shape) continue;
      ++c.differing;
      bool light = false, darkNear = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= cell || ny >= cell) {
            light = true;
            continue;
          }
          (dark(image, right + nx, top + ny) ? darkNear : light) = true;
        }
      }
      if (!(light && darkNear)) ++c.offOutline;
    }
  }
  return c;
}

TEST(SymbolShapes, EverySymbolMatchesItsPathAtEverySize) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  for (const char* component : {"Symbol", "LockSymbol", "EnvelopeIcon"}) {
    for (const int size : {14, 16, 18, 20, 22, 24, 32, 48}) {
      SCOPED_TRACE(std::string(component) + " at " + std::to_string(size));
      QQmlEngine engine;
      engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
      QQmlComponent qml(&engine);
      qml.setData(pairsQml(QString::fromLatin1(component), size), QUrl());
      ASSERT_TRUE(qml.isReady()) << qml.errorString().toStdString();
      std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(qml.create()));
      ASSERT_NE(window, nullptr);
      settle();
      const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(image.isNull());
      const QStringList names = window->property("names").toStringList();
      ASSERT_GE(names.size(), 10);
      const int cell = size + 4;
      const qreal ratio = image.width() / qreal(window->width());
      ASSERT_EQ(ratio, 1.0);
      for (qsizetype i = 0; i < names.size(); ++i) {
        const int left = int(i % kColumns) * 2 * cell, top = int(i / kColumns) * cell;
        const Comparison c = compareCell(image, left, left + cell, top, cell);
        EXPECT_GT(c.shapePixels, 0) << names[i].toStdString();
        EXPECT_EQ(c.offOutline, 0) << names[i].toStdString() << ": " << c.differing << " pixels differ";
      }
    }
  }
}

}  // namespace
}  // namespace folvane::test
