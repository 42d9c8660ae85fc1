/*
 * Makes the fonts and styles that text runs carry, and hash values that agree with their equality.
 * Both conversions, down to a plain face and to a font for new text, fall back on standard(),
 * where an absent or unknown built-in name ends in Helvetica. All of them return new values and
 * leave the object they are called on unchanged.
 */
#include "core/edit_session/text_style.h"

#include <QHash>

#include "core/fonts/loaded_faces.h"

namespace folvane::app {

TextFont TextFont::helvetica() {
  TextFont f;
  f.family = QStringLiteral("Helvetica");
  f.displayFamily = QStringLiteral("Arial");
  return f;
}

TextFont TextFont::standard(const QString& builtin) {
  if (builtin != QStringLiteral("times") && builtin != QStringLiteral("courier")) return helvetica();
  TextFont f;
  f.builtin = builtin;
  const bool times = builtin == QStringLiteral("times");
  f.family = times ? QStringLiteral("Times") : QStringLiteral("Courier");
  f.displayFamily = times ? QStringLiteral("Times New Roman") : QStringLiteral("Courier New");
  return f;
}

TextFont TextFont::asBuiltin() const {
  TextFont f;
  f.family = family;
  f.builtin = builtin;
  f.displayFamily = displayFamily;
  // The copy has no file, so a family that names a loaded file face must give way to the standard
  // one.
  if (displayIsFile()) f.displayFamily = standard(builtin.value_or(QString())).displayFamily;
  return f;
}

TextFont TextFont::forNewText() const {
  if (file && displayIsFile()) {
    TextFont f = *this;
    f.docFontKey.reset();
    if (const auto face = fonts::loadedFace(displayFamily)) f.family = face->family;
    return f;
  }
  return standard(builtin.value_or(QString()));
}

// Hashes just the fields operator== compares. The has_value() flags tell an absent file from an
// empty name, which value_or() alone would merge.
size_t qHash(const TextFont& font, size_t seed) {
  return qHashMulti(seed, font.family, font.file.value_or(QString()), font.file.has_value(),
                    font.docFontKey.value_or(QString()), font.docFontKey.has_value());
}

RunStyle RunStyle::copyWith(std::optional<bool> newBold, std::optional<bool> newItalic,
                            std::optional<QColor> newColor, std::optional<TextFont> newFont,
                            std::optional<bool> newUnderline) const {
  RunStyle s = *this;
  if (newBold) s.bold = *newBold;
  if (newItalic) s.italic = *newItalic;
  if (newColor) s.color = *newColor;
  if (newFont) s.font = *newFont;
  if (newUnderline) s.underline = *newUnderline;
  return s;
}

size_t qHash(const RunStyle& style, size_t seed) {
  return qHashMulti(seed, qHash(style.font), style.bold, style.italic, style.underline, style.color.rgba());
}

}  // namespace folvane::app
