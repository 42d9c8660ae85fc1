#pragma once
// The theme's font, in which every screen, dialogs and menus included, sets
// its text. The desktop program makes it the application's font before the
// application module and the controls' style load: the style then builds its
// control fonts in it, and no text is first laid out in the system font and
// then again in the theme's.
#include <QFont>
#include <QGuiApplication>
#include <QString>

namespace folvane::app {

inline QString themeFontFamily() { return QStringLiteral("Inter"); }

// Makes the theme's font the application's font (once there is one).
inline void useThemeFont() {
  if (!qGuiApp) return;
  QFont font = QGuiApplication::font();
  if (font.family() == themeFontFamily()) return;
  font.setFamily(themeFontFamily());
  QGuiApplication::setFont(font);
}

}  // namespace folvane::app
