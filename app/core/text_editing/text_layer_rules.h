// The drawing rules of the text layer over a page: where a block lies in
// pixels, the style its text is drawn with, the font chip's texts, and the
// style bar's size field.
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "bridge/records.h"
#include "core/fonts/font_service.h"

namespace folvane::app::text_layer {

struct DrawStyle {
  QColor color;
  QString family;          // the family Qt draws with
  QString fallbackFamily;  // "Inter"
  double pixelSize = 0;
  int weight = 400;
  bool italic = false;
};

// The block's pixel rectangle on a page rendered at `size`.
QRectF rectOf(const PdfTextItem& item, const QSizeF& size);

// Where an edit writes a block's lines, in pixels of a page rendered at
// `size` with `scale` pixels per point: the left edge of its lines, the
// first line's baseline from the page's top, the distance between
// baselines, the width the new text is wrapped to (the core lets a line
// run half a point over), and how far right of the others the first line
// starts (an indented paragraph's first line).
struct PlacedLines {
  double left = 0;
  double baseline = 0;
  double lineSpacing = 0;
  double wrapWidth = 0;
  double firstIndent = 0;
  // Each line's left end, pixels right of `left`.
  QList<double> lefts;
};
PlacedLines placedLines(const PdfBlockPlacement& placement, const QSizeF& size, double scale);
// The style a PDF text item is drawn with at `scale` pixels per point: its
// colour (black when nearly transparent), the display family loaded for its
// base font or else URW's face of the standard face it is written in (a
// standard font's own, or the standard face of its font's kind: the face an
// edit falls back on, never what the system would pick for a family it
// lacks), its size clamped to 6..400 px.
DrawStyle styleFor(const PdfTextItem& item, double scale);
// The style of a block while `typed` is typed in it: as styleFor, but
// where the block is written in a standard face that cannot show the text,
// in the first wide family of its kind this computer has that shows it
// (what the missing-font dialog recommends and the save embeds).
DrawStyle typingStyleFor(const PdfTextItem& item, const QString& typed, double scale);
// The style of an edited block until the page shows it: the font that
// replaced the block's own (a font file, or a standard face) when one did.
DrawStyle styleFor(const PdfTextItem& item, const std::optional<PdfFallbackFont>& replacement, double scale);

// The display families loaded for PDF base fonts, for the whole process.
void rememberDisplayFamily(const QString& baseFont, const QString& displayFamily);
std::optional<QString> displayFamilyFor(const QString& baseFont);

// A size in points: no decimals when whole, else one ("12", "10.5").
QString sizeText(double points);
// A block's size to the nearest half point.
double halfPoint(double points);
// The chip's description: family · size pt [· vet, cursief].
QString chipDescription(const PdfTextItem& item);
// The chip's status: "zoeken…", "gedownload", "op je pc" (the family
// itself was found), "vervangen door X van je pc" or "vervangen door X,
// gedownload" (another family stands in), "deels ingesloten", "ingesloten",
// "standaardletter" (one of the 14 standard PDF fonts, which is never
// missing) or "niet op je pc".
QString chipStatus(const PdfTextItem& item, const std::optional<FoundFont>& found, bool lookupFinished);
inline const QString kChipHint =
    QStringLiteral("Enter = nieuwe regel · Ctrl+Enter of wegklikken = klaar · Esc = annuleren");

// What the size field's text asks for: a size from 4 to 144 that differs
// from `current`, else nothing (the field shows the current size again).
std::optional<double> submittedSize(const QString& text, double current);

}  // namespace folvane::app::text_layer
