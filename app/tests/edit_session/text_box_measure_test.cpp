// A text box measures what a QML Text of the same text and style shows, so
// the box on screen, its rectangle and the written text agree.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include "core/edit_session/text_box_font.h"
#include "core/edit_session/text_placement.h"
#include "core/fonts/loaded_faces.h"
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

TextPlacement box(const TextFont& font, const QString& text, double size, bool bold = false) {
  return TextPlacement(0, QRectF(), text, size, QColor(Qt::black), bold, false, font);
}

// Every face a box is drawn in: the standard faces (drawn in URW's Nimbus
// faces, whose own lines are taller than the box's fixed line height) and
// a face loaded from a file (Liberation's lines are shorter), at the box's
// usual line height and at a tight one (set solid, as a retyped PDF line
// may be).
TEST(TextBoxMeasure, EqualsTheSizeOfAQmlText) {
  QQmlEngine engine;
  const QString serifFile = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
  ASSERT_TRUE(fonts::loadFaceFile(serifFile)) << "fonts-liberation2";
  TextFont fromFile;
  fromFile.family = QStringLiteral("Liberation Serif");
  fromFile.displayFamily = fonts::kFilePrefix + serifFile;
  fromFile.file = serifFile;
  const struct {
    const char* name;
    TextFont font;
  } faces[] = {{"Helvetica", TextFont::helvetica()},
               {"Times", TextFont::standard(QStringLiteral("times"))},
               {"Courier", TextFont::standard(QStringLiteral("courier"))},
               {"Liberation Serif from its file", fromFile}};
  for (const auto& face : faces) {
    for (const double lineFactor : {1.2, 1.0}) {
      SCOPED_TRACE(std::string(face.name) + " x" + std::to_string(lineFactor));
      const TextFont& font = face.font;
      struct Case {
        const char* name;
        TextPlacement box;
        QString markup;
      } cases[] = {
          {"one style", box(font, "Hallo wereld", 12), "Hallo wereld"},
          {"bold, larger", box(font, "Factuur 2026", 23, true), "Factuur 2026"},
          {"two lines", box(font, "Eerste regel\nTweede, langere regel", 14), "Eerste regel<br>Tweede, langere regel"},
          {"runs", [&] {
             TextPlacement b = box(font, "Een vet woord", 16);
             QList<RunStyle> styles = b.charStyles();
             for (int i = 4; i < 7; ++i) styles[i].bold = true;
             b.setCharStyles(styles);
             return b;
           }(), "Een <b>vet</b> woord"},
          {"wrap width", [&] {
             TextPlacement b = box(font, "Een tekst die over meerdere regels doorloopt als de breedte klein is", 11);
             b.wrapWidthPt = 120;
             return b;
           }(), "Een tekst die over meerdere regels doorloopt als de breedte klein is"},
      };
      for (auto& c : cases) {
        c.box.lineFactor = lineFactor;
        const QSizeF expected = qmlTextSize(engine, c.box, c.markup);
        const TextMeasure measured = c.box.measured();
        EXPECT_NEAR(measured.size.width(), expected.width(), 0.01) << c.name;
        EXPECT_NEAR(measured.size.height(), expected.height(), 0.01) << c.name;
      }
    }
  }
}

// A standard face is drawn in URW's face of its measure, the face readers
// draw the saved standard font in (fonts-urw-base35), bold and italic
// included; a face from a file is drawn as it is.
TEST(TextBoxMeasure, StandardFacesAreDrawnInTheirNimbusFaces) {
  const struct {
    const char* builtin;
    bool bold;
    bool italic;
    const char* family;
    const char* style;
  } cases[] = {{"helvetica", false, false, "Nimbus Sans", "Regular"},
               {"helvetica", true, true, "Nimbus Sans", "Bold Italic"},
               {"times", false, true, "Nimbus Roman", "Italic"},
               {"times", true, false, "Nimbus Roman", "Bold"},
               {"courier", false, false, "Nimbus Mono PS", "Regular"},
               {"courier", true, false, "Nimbus Mono PS", "Bold"}};
  for (const auto& c : cases) {
    const QFontInfo info(textBoxFont(TextFont::standard(QString::fromLatin1(c.builtin)), c.bold, c.italic, 12));
    // Without the foundry Qt adds where one family comes in several files.
    EXPECT_EQ(info.family().section(QStringLiteral(" ["), 0, 0), c.family) << c.builtin;
    EXPECT_EQ(info.styleName(), c.style) << c.builtin << " " << c.bold << c.italic;
  }
}

}  // namespace
}  // namespace folvane::app
