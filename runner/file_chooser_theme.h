#pragma once
// The desktop's own file chooser for "PDF openen": Qt shows it when its
// platform theme offers one. On GTK desktops Qt picks its GTK theme by itself;
// elsewhere, where the desktop portal offers a file chooser, the program asks
// Qt for the portal theme. Without either Qt shows its own dialog.
#include <QString>
#include <QStringList>

namespace folvane::runner {

struct ChooserEnvironment {
  QString platformTheme;      // QT_QPA_PLATFORMTHEME as the user set it
  QString currentDesktop;     // XDG_CURRENT_DESKTOP, e.g. "ubuntu:GNOME"
  bool sessionBus = false;    // a D-Bus session bus to reach the portal on
  QStringList portalBackends; // the texts of the installed *.portal files

  // The environment of this process and the portal backends installed in
  // the XDG data folders.
  static ChooserEnvironment current();
};

// The platform theme to ask Qt for, or empty to leave Qt's own choice.
QString fileChooserTheme(const ChooserEnvironment& environment);

// Sets QT_QPA_PLATFORMTHEME when fileChooserTheme names one; before the
// application object exists.
void preferDesktopFileChooser();

}  // namespace folvane::runner
