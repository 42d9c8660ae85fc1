// The style types of a text box: the font of a run (as chosen, as shown on
// screen, and what the core embeds or reuses when writing), the style of a
// run of characters, a run, and the existing PDF text a box replaces.
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace folvane::app {

struct TextFont {
  QString family;
  // The family the screen layout uses; "folvane:" starts a face loaded from
  // a font file.
  QString displayFamily;
  std::optional<QString> file;        // a font file to embed when writing
  std::optional<QString> docFontKey;  // a font of the PDF to reuse
  std::optional<QString> builtin;     // "times" or "courier"; none: Helvetica

  // Family "Helvetica" shown as "Arial": the default for new text.
  static TextFont helvetica();
  // The standard face for a built-in name: "times" is family "Times" shown
  // as "Times New Roman", "courier" family "Courier" shown as "Courier
  // New", anything else Helvetica.
  static TextFont standard(const QString& builtin);
  bool displayIsFile() const { return displayFamily.startsWith(QStringLiteral("folvane:")); }
  // The same standard face without its file or document font.
  TextFont asBuiltin() const;
  // The font new text in this font is written in, shown as it is written:
  // its font file under the family the screen draws that file with, or
  // without a file the standard face under its own name. Never the
  // document's font, whose subset may lack the glyphs new text needs.
  TextFont forNewText() const;

  // Family, file and document font only.
  friend bool operator==(const TextFont& a, const TextFont& b) {
    return a.family == b.family && a.file == b.file && a.docFontKey == b.docFontKey;
  }
  friend bool operator!=(const TextFont& a, const TextFont& b) { return !(a == b); }
};
size_t qHash(const TextFont& font, size_t seed = 0);

struct RunStyle {
  TextFont font;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = QColor::fromRgba(0xFF000000);

  RunStyle copyWith(std::optional<bool> bold, std::optional<bool> italic, std::optional<QColor> color,
                    std::optional<TextFont> font, std::optional<bool> underline) const;

  // Equal fonts that also show the same family and builtin face; flags and
  // the 32-bit ARGB colour equal.
  friend bool operator==(const RunStyle& a, const RunStyle& b) {
    return a.font == b.font && a.font.displayFamily == b.font.displayFamily && a.font.builtin == b.font.builtin &&
           a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.color.rgba() == b.color.rgba();
  }
  friend bool operator!=(const RunStyle& a, const RunStyle& b) { return !(a == b); }
};
size_t qHash(const RunStyle& style, size_t seed = 0);

struct TextRun {
  int length = 0;  // UTF-16 code units
  RunStyle style;
  friend bool operator==(const TextRun& a, const TextRun& b) { return a.length == b.length && a.style == b.style; }
};

struct ReplacedText {
  QList<int> objectIds;  // the text objects of the block
  QStringList texts;     // each object's text when captured ("" when not found)
  QStringList lines;     // the block's lines as the core reported them
  QRectF rect;           // page fractions, grown by 0.002 on every side
  QRectF area;           // page fractions: the block's objects together when captured
};

}  // namespace folvane::app
