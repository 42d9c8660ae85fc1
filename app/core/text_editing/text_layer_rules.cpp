/*
 * Turns a PDF text item's page fractions, points and font names into what the text layer draws and
 * what its chip says. The plain styleFor is the base: typingStyleFor and the overload with a
 * replacement start from its result and change only the family. Font lookups reach the drawing
 * through a map shared by the whole process, which rememberDisplayFamily fills and styleFor reads.
 * Until a base font is in that map its text is drawn in a standard face.
 */
#include "core/text_editing/text_layer_rules.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/fonts/font_names.h"
#include "core/fonts/loaded_faces.h"

namespace folvane::app::text_layer {

namespace {
// Built on first use, so it does not depend on the order of static initialisation. No lock guards
// it: reads and writes belong on one thread.
QHash<QString, QString>& displayFamilies() {
  static QHash<QString, QString> map;
  return map;
}
}  // namespace

// The item's rectangle is in fractions of the page: x 0.1 and w 0.5 on a page 800 px wide run from
// 80 to 480.
QRectF rectOf(const PdfTextItem& item, const QSizeF& size) {
  const double left = item.rect.x * size.width();
  const double top = item.rect.y * size.height();
  const double right = (item.rect.x + item.rect.w) * size.width();
  const double bottom = (item.rect.y + item.rect.h) * size.height();
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Mixes two units: lefts and baselines are page fractions and grow with `size`, line height and
// width are points and grow with `scale`. Lefts of 0.15, 0.1 and 0.1 on 800 px give left 80,
// firstIndent 40 and lefts 40, 0, 0. Empty lists leave their fields at zero.
PlacedLines placedLines(const PdfBlockPlacement& placement, const QSizeF& size, double scale) {
  PlacedLines lines;
  if (!placement.lefts.empty()) lines.left = *std::min_element(placement.lefts.begin(), placement.lefts.end()) * size.width();
  if (!placement.baselines.empty()) lines.baseline = placement.baselines.front() * size.height();
  lines.lineSpacing = placement.lineHeight * scale;
  lines.wrapWidth = (placement.width + 0.5) * scale;
  if (!placement.lefts.empty()) lines.firstIndent = std::max(0.0, placement.lefts.front() * size.width() - lines.left);
  for (const float left : placement.lefts) lines.lefts.append(std::max(0.0, left * size.width() - lines.left));
  return lines;
}

DrawStyle styleFor(const PdfTextItem& item, double scale) {
  DrawStyle style;
  const QColor color = QColor::fromRgba(item.color);
  // Invisible text, as in a scan's text layer, would otherwise stay invisible while it is being
  // edited.
  style.color = color.alphaF() < 0.05 ? QColor(Qt::black) : color;
  const QString baseFont = fromWire(item.baseFont);
  // A standard font is written as such, whatever face this computer has
  // under its name; a font without a face of its own in the standard face
  // of its kind. Both are drawn as readers draw the saved standard font.
  const auto standard = fonts::standardFaceNamed(baseFont, item.embedded);
  const auto display = standard ? std::nullopt : displayFamilyFor(baseFont);
  style.family = display ? fonts::drawingFamily(*display)
                         : fonts::standardTwin(standard.value_or(FontService::builtinFor(item)));
  style.fallbackFamily = QStringLiteral("Inter");
  // 12 pt at scale 2 gives 24 px; 2 pt at scale 1 is raised to 6.
  style.pixelSize = std::clamp(static_cast<double>(item.size) * scale, 6.0, 400.0);
  style.weight = item.bold ? 700 : 400;
  style.italic = item.italic;
  return style;
}

DrawStyle styleFor(const PdfTextItem& item, const std::optional<PdfFallbackFont>& replacement, double scale) {
  DrawStyle style = styleFor(item, scale);
  if (!replacement) return style;
  if (replacement->fontFile) {
    // A file that gives no face leaves the family styleFor chose.
    if (const auto face = fonts::loadFaceFile(fromWire(*replacement->fontFile))) style.family = face->family;
  } else {
    // Written as a standard PDF font: drawn as readers draw that.
    style.family = fonts::standardTwin(fromWire(replacement->builtin).value_or(QString()));
  }
  return style;
}

DrawStyle typingStyleFor(const PdfTextItem& item, const QString& typed, double scale) {
  DrawStyle style = styleFor(item, scale);
  const auto standard = fonts::standardFaceNamed(fromWire(item.baseFont), item.embedded);
  const bool ownFace = !standard && displayFamilyFor(fromWire(item.baseFont));
  // A face loaded for the block's own font is kept whatever is typed; only text in a standard face
  // goes on to the search below.
  if (ownFace || fonts::standardFaceShows(typed)) return style;
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : fonts::wideFamiliesFor(standard.value_or(FontService::builtinFor(item)))) {
    // Checked first because QFont silently substitutes another font for a family that is missing,
    // and the metrics would then answer for the substitute.
    if (!installed.contains(family)) continue;
    const QFontMetrics metrics{QFont(family)};
    // Whole code points, so that a character stored as a surrogate pair is tested as one. If no
    // family shows them all, the standard face stays.
    const QList<uint> codes = typed.toUcs4();
    if (std::all_of(codes.begin(), codes.end(), [&](uint c) { return metrics.inFontUcs4(c); })) {
      style.family = family;
      break;
    }
  }
  return style;
}

void rememberDisplayFamily(const QString& baseFont, const QString& displayFamily) {
  displayFamilies().insert(baseFont, displayFamily);
}

std::optional<QString> displayFamilyFor(const QString& baseFont) {
  const auto& map = displayFamilies();
  const auto it = map.constFind(baseFont);
  if (it == map.cend()) return std::nullopt;
  return *it;
}

QString sizeText(double points) {
  // Rounded before the test for a whole number, so 11.96 becomes "12" and not "12.0"; 10.46
  // becomes "10.5".
  const double rounded = std::round(points * 10.0) / 10.0;
  if (rounded == std::floor(rounded)) return QString::number(static_cast<qint64>(rounded));
  return QString::number(rounded, 'f', 1);
}

// 10.2 gives 10 and 10.3 gives 10.5.
double halfPoint(double points) { return std::round(points * 2.0) / 2.0; }

QString chipDescription(const PdfTextItem& item) {
  QString text = fromWire(item.family) + QStringLiteral(" · ") + sizeText(item.size) + QStringLiteral(" pt");
  QStringList traits;
  if (item.bold) traits << QStringLiteral("vet");
  if (item.italic) traits << QStringLiteral("cursief");
  if (!traits.isEmpty()) text += QStringLiteral(" · ") + traits.join(QStringLiteral(", "));
  return text;
}

QString chipStatus(const PdfTextItem& item, const std::optional<FoundFont>& found, bool lookupFinished) {
  if (!lookupFinished) return QStringLiteral("zoeken…");
  const bool downloaded = found && found->origin == FontOrigin::downloaded;
  const QString own = found ? fonts::norm(found->family) : QString();
  if (found && (own == fonts::norm(fromWire(item.family)) || own == fonts::norm(fromWire(item.baseFont)))) {
    return downloaded ? QStringLiteral("gedownload") : QStringLiteral("op je pc");
  }
  // Every reader draws the standard fonts.
  const bool standard = !item.embedded && fonts::isStandardFont(fromWire(item.baseFont));
  // Another family (Carlito for Calibri) stands in: the block's own is not
  // on this computer.
  if (found && !standard) {
    return QStringLiteral("vervangen door ") + found->family +
           (downloaded ? QStringLiteral(", gedownload") : QStringLiteral(" van je pc"));
  }
  // Tested before the plain embedded case, which would also be true for a subset.
  if (item.embedded && item.subset) return QStringLiteral("deels ingesloten");
  if (item.embedded) return QStringLiteral("ingesloten");
  if (standard) return QStringLiteral("standaardletter");
  return QStringLiteral("niet op je pc");
}

// Takes a decimal comma as well as a point: "10,5" gives 10.5. Empty or other unreadable text
// gives nothing.
std::optional<double> submittedSize(const QString& text, double current) {
  bool ok = false;
  const double size = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(size) || size < 4 || size > 144 || size == current) return std::nullopt;
  return size;
}

}  // namespace folvane::app::text_layer
