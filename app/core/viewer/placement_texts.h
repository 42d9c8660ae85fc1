// The words the viewer shows about armed items and pending placements: the
// status pill, the selection bar, the copy and cut messages and the text
// size and colour controls.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "core/edit_session/armed.h"
#include "core/edit_session/placement.h"

namespace folvane::app {

// The pill over the page while an item is armed.
struct PillTexts {
  QString icon;  // "pen", "image", "box", "check", "cross", "field"
  QString text;
  QString button;
};
PillTexts pillTexts(const Armed& armed);

// The selection bar's name of a placement ("Tekst", "Selectievakje
// (aangevinkt)", a signature's name).
QString selectionBarLabel(const Placement& placement);
// The name in the copy and cut messages ("Tekstvak", "Afbeelding", ...).
QString clipLabel(const Placement& placement);
// "Tekstvak gekopieerd · Ctrl+V om te plakken".
QString clipMessage(const Placement& placement, bool cut);

// A text size as the controls show it: rounded to a whole number, " pt".
QString sizeLabel(double sizePt);
// The size "Kleiner" and "Groter" set: the size one point away, rounded.
double smallerSize(double sizePt);
double largerSize(double sizePt);

// The colour dots of the compact text controls, in order.
struct ColourDot {
  QString tooltip;
  QColor color;
};
const QList<ColourDot>& colourDots();
// The dot whose colour equals `color` as 32-bit ARGB, or -1.
int ringedDot(const QColor& color);

}  // namespace folvane::app
