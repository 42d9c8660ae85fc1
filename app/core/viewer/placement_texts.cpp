/*
 * Supplies the Dutch wording for armed items and placements, together with the text size steps and
 * colour choices. Each function works only from its arguments and keeps no state, apart from the
 * colour list, which is built once on first use. The labels build on each other: the selection bar
 * falls back on the clip label, and the copy and cut messages are put together from it.
 */
#include "core/viewer/placement_texts.h"

#include <cmath>

#include "core/edit_session/text_placement.h"

namespace folvane::app {

PillTexts pillTexts(const Armed& armed) {
  if (const auto* signature = std::get_if<ArmedSignature>(&armed)) {
    return {QStringLiteral("pen"),
            QStringLiteral("Klik op de pagina om \"") + signature->signature.name + QStringLiteral("\" te plaatsen"),
            QStringLiteral("Esc")};
  }
  if (std::holds_alternative<ArmedImage>(armed)) {
    return {QStringLiteral("image"), QStringLiteral("Klik op de pagina om de afbeelding te plaatsen"),
            QStringLiteral("Esc")};
  }
  // The two other alternatives have returned by now, so a mark is what remains; std::get would
  // throw on anything else.
  const MarkKind kind = std::get<ArmedMark>(armed).kind;
  const QString done = QStringLiteral("Klaar (Esc)");
  // A box gets its own sentence because a click on an existing one ticks or unticks it instead of
  // placing another.
  if (kind == MarkKind::box) {
    return {QStringLiteral("box"),
            QStringLiteral("Klik op de pagina om een selectievakje te zetten, of op een vakje om het aan of uit "
                           "te vinken"),
            done};
  }
  const QString icon = kind == MarkKind::check ? QStringLiteral("check")
                       : kind == MarkKind::cross ? QStringLiteral("cross")
                                                 : QStringLiteral("field");
  return {icon, QStringLiteral("Klik op de pagina om een ") + markKindNoun(kind) + QStringLiteral(" te zetten"), done};
}

QString selectionBarLabel(const Placement& placement) {
  switch (placement.kind()) {
    case PlacementKind::text:
      return QStringLiteral("Tekst");
    case PlacementKind::checkbox:
      // The cast is unchecked, so kind() must match the real class of the placement.
      return static_cast<const CheckboxPlacement&>(placement).checked ? QStringLiteral("Selectievakje (aangevinkt)")
                                                                      : QStringLiteral("Selectievakje");
    default:
      return clipLabel(placement);
  }
}

QString clipLabel(const Placement& placement) {
  switch (placement.kind()) {
    case PlacementKind::text:
      return QStringLiteral("Tekstvak");
    case PlacementKind::image: {
      const auto& image = static_cast<const ImagePlacement&>(placement);
      // The fallback applies only when no name is set; a name that is set but empty is shown as it
      // is.
      return image.signatureName.value_or(QStringLiteral("Afbeelding"));
    }
    case PlacementKind::textField:
      return QStringLiteral("Invoerveld");
    case PlacementKind::checkbox:
      return QStringLiteral("Selectievakje");
    case PlacementKind::ink:
      return static_cast<const InkPlacement&>(placement).signature.name;
  }
  // Reached only if kind() holds a value outside the enumerators above.
  return QString();
}

QString clipMessage(const Placement& placement, bool cut) {
  return clipLabel(placement) + (cut ? QStringLiteral(" geknipt") : QStringLiteral(" gekopieerd")) +
         QStringLiteral(" · Ctrl+V om te plakken");
}

QString sizeLabel(double sizePt) { return QString::number(std::lround(sizePt)) + QStringLiteral(" pt"); }
// Rounding comes after the step, and halves round away from zero: 12.5 is shown as "13 pt" and
// becomes 11.5, so 12, one below the size shown.
double smallerSize(double sizePt) { return std::round(sizePt - 1); }
double largerSize(double sizePt) { return std::round(sizePt + 1); }

const QList<ColourDot>& colourDots() {
  static const QList<ColourDot> dots = {
      {QStringLiteral("Zwart"), QColor::fromRgba(0xFF000000)},
      {QStringLiteral("Blauw"), QColor::fromRgba(0xFF1F4FD1)},
      {QStringLiteral("Rood"), QColor::fromRgba(0xFFD03A3A)},
  };
  return dots;
}

int ringedDot(const QColor& color) {
  const QList<ColourDot>& dots = colourDots();
  for (int i = 0; i < dots.size(); ++i) {
    // Comparing the 32-bit values includes alpha, so a half-transparent black does not match the
    // black dot.
    if (dots[i].color.rgba() == color.rgba()) return i;
  }
  return -1;
}

}  // namespace folvane::app
