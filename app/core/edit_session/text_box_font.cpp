#include "core/edit_session/text_box_font.h"

#include <QStringList>

#include "core/fonts/font_names.h"
#include "core/fonts/loaded_faces.h"

// Qt's logical resolution for fonts without a paint device.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace folvane::app {

QFont textBoxFont(const TextFont& font, bool bold, bool italic, double sizePt) {
  QFont f;
  // The standard serif and mono faces first fall back on faces of their own
  // measure: Qt tries the next family of the list before it asks fontconfig
  // what stands in for a missing one, so "Times New Roman" would be drawn
  // in a sans face.
  QStringList families;
  if (font.builtin == QStringLiteral("times")) {
    families = {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("Nimbus Roman")};
  } else if (font.builtin == QStringLiteral("courier")) {
    families = {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"), QStringLiteral("Nimbus Mono PS")};
  }
  families << QStringLiteral("Arial") << QStringLiteral("Helvetica") << QStringLiteral("Liberation Sans")
           << QStringLiteral("Inter");
  f.setFamilies(families);
  // A face loaded from a file by the family and style Qt gave it.
  fonts::applyDisplayFamily(f, font.displayFamily);
  if (!font.file && !font.displayIsFile()) {
    // Written as a standard PDF font: drawn first in URW's face of its
    // measure, which readers draw the saved font in; the office families
    // the display family names (Liberation here) run a little wider or
    // narrower.
    const QString twin = fonts::standardTwin(font.builtin.value_or(QString()));
    QStringList standard = f.families();
    standard.removeAll(twin);
    standard.prepend(twin);
    f.setFamilies(standard);
  }
  const bool fileFace = font.displayIsFile();
  f.setWeight(bold && !fileFace ? QFont::Bold : QFont::Normal);
  f.setItalic(italic && !fileFace);
  // One point per pixel, whatever the screen's resolution.
  f.setPointSizeF(sizePt * 72.0 / qt_defaultDpiY());
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  return f;
}

QTextCharFormat textBoxFormat(const RunStyle& style, double sizePt) {
  QTextCharFormat format;
  format.setFont(textBoxFont(style.font, style.bold, style.italic, sizePt), QTextCharFormat::FontPropertiesAll);
  format.setForeground(style.color);
  format.setFontUnderline(style.underline);
  format.setUnderlineColor(style.color);
  return format;
}

}  // namespace folvane::app
