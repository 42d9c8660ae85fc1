// A text box measures what a QML Text of the same text and style shows, so
// the box on screen, its rectangle and the written text agree.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include "core/edit_session/text_box_font.h"
#include "core/edit_session/text_placement.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// A QML Text laid out as the box: its font, fixed line height, and the
// wrap width when it has one; bold runs as <b> in styled text.
QSizeF qmlTextSize(QQmlEngine& engine, const TextPlacement& box, const QString& markup) {
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\n"
      "Text { lineHeightMode: Text.FixedHeight; textFormat: Text.StyledText }\n",
      QUrl());
  std::unique_ptr<QObject> object(component.create());
  EXPECT_NE(object, nullptr) << component.errorString().toStdString();
  if (!object) return {};
  auto* text = qobject_cast<QQuickItem*>(object.get());
  text->setProperty("font", textBoxFont(box.font, box.bold, box.italic, box.sizePt));
  text->setProperty("lineHeight", box.lineFactor * box.sizePt);
  if (box.wrapWidthPt) {
    text->setProperty("wrapMode", 4);  // Text.Wrap: at word boundaries, or anywhere
    text->setWidth(*box.wrapWidthPt);
  }
  text->setProperty("text", markup);
  return QSizeF(box.wrapWidthPt ? text->width() : text->implicitWidth(), text->implicitHeight());
}

TextPlacement box(const QString& text, double size, bool bold = false) {
  return TextPlacement(0, QRectF(), text, size, QColor(Qt::black), bold, false, TextFont::helvetica());
}

TEST(TextBoxMeasure, EqualsTheSizeOfAQmlText) {
  QQmlEngine engine;
  struct Case {
    const char* name;
    TextPlacement box;
    QString markup;
  } cases[] = {
      {"one style", box("Hallo wereld", 12), "Hallo wereld"},
      {"bold, larger", box("Factuur 2026", 23, true), "Factuur 2026"},
      {"two lines", box("Eerste regel\nTweede, langere regel", 14), "Eerste regel<br>Tweede, langere regel"},
      {"runs", [] {
         TextPlacement b = box("Een vet woord", 16);
         QList<RunStyle> styles = b.charStyles();
         for (int i = 4; i < 7; ++i) styles[i].bold = true;
         b.setCharStyles(styles);
         return b;
       }(), "Een <b>vet</b> woord"},
      {"wrap width", [] {
         TextPlacement b = box("Een tekst die over meerdere regels doorloopt als de breedte klein is", 11);
         b.wrapWidthPt = 120;
         return b;
       }(), "Een tekst die over meerdere regels doorloopt als de breedte klein is"},
  };
  for (const auto& c : cases) {
    const QSizeF expected = qmlTextSize(engine, c.box, c.markup);
    const TextMeasure measured = c.box.measured();
    EXPECT_NEAR(measured.size.width(), expected.width(), 0.01) << c.name;
    EXPECT_NEAR(measured.size.height(), expected.height(), 0.01) << c.name;
  }
}

}  // namespace
}  // namespace folvane::app
