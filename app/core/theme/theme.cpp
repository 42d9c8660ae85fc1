/*
 * Holds the current brightness and fades the surface colours when it changes. A palette change of
 * the application reaches eventFilter, which asks wantsDark again and hands the answer to setDark;
 * that flips the flag at once and restarts the animation, whose ticks recompute and announce the
 * surfaces.
 */
#include "core/theme/theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace folvane::app {
namespace {

Surfaces surfacesFor(bool dark) { return dark ? Surfaces::dark() : Surfaces::light(); }

bool wantsDark() {
  const QString chosen = qEnvironmentVariable("FOLVANE_THEME");
  if (chosen == QLatin1String("dark")) return true;
  if (chosen == QLatin1String("light")) return false;
  return Theme::systemPrefersDark();
}

}  // namespace

// _surfaces reads _dark here, which works because _dark is declared first in the class.
Theme::Theme(QObject* parent) : QObject(parent), _dark(wantsDark()), _surfaces(surfacesFor(_dark)) {
  _change.setDuration(200);
  _change.setEasingCurve(QEasingCurve::Linear);
  _change.setStartValue(0.0);
  _change.setEndValue(1.0);
  connect(&_change, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
    // setDark has already flipped _dark, so the fade starts from the set of the opposite value.
    const Surfaces target = surfacesFor(_dark);
    _surfaces = surfacesFor(!_dark).lerp(target, t.toDouble());
    emit surfacesChanged();
  });
  if (qGuiApp) qGuiApp->installEventFilter(this);
}

Theme& Theme::instance() {
  static auto* theme = new Theme();
  return *theme;
}

bool Theme::systemPrefersDark() {
  if (!qGuiApp) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void Theme::setDark(bool dark) {
  if (_dark == dark) return;
  _dark = dark;
  emit darkChanged();
  _change.stop();
  _change.start();
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) setDark(wantsDark());
  return QObject::eventFilter(watched, event);
}

}  // namespace folvane::app
