/*
 * Decides whether Qt should be asked for the portal platform theme. ChooserEnvironment::current
 * collects the variables and the portal files, fileChooserTheme judges that snapshot without
 * reading anything else, and preferDesktopFileChooser writes the answer back into the environment,
 * where Qt finds it when the application object is made.
 */
#include "file_chooser_theme.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace folvane::runner {
namespace {

// The desktops for which Qt loads its GTK theme (and with it GTK's chooser) itself.
bool gtkDesktop(const QString& currentDesktop) {
  static const QStringList gtk = {QStringLiteral("GNOME"), QStringLiteral("X-CINNAMON"), QStringLiteral("UNITY"),
                                  QStringLiteral("MATE"),  QStringLiteral("XFCE"),       QStringLiteral("LXDE")};
  // The variable can name several desktops; "ubuntu:GNOME" matches on its second part.
  for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (gtk.contains(name.trimmed().toUpper())) return true;
  }
  return false;
}

// A backend that implements the file chooser ("Interfaces=...FileChooser;...").
bool offersFileChooser(const QString& portal) {
  // With MultilineOption ^ matches at every line start, while .* stays within one line, so the
  // interface has to stand in the Interfaces entry itself.
  static const QRegularExpression interfaces(
      QStringLiteral(R"(^\s*Interfaces\s*=.*\borg\.freedesktop\.impl\.portal\.FileChooser\b)"),
      QRegularExpression::MultilineOption);
  return interfaces.match(portal).hasMatch();
}

QStringList dataFolders() {
  QStringList folders;
  // An unset and an empty variable both fall back to the default folders.
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  folders << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
  QString system = qEnvironmentVariable("XDG_DATA_DIRS");
  if (system.isEmpty()) system = QStringLiteral("/usr/local/share:/usr/share");
  folders << system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  return folders;
}

}  // namespace

ChooserEnvironment ChooserEnvironment::current() {
  ChooserEnvironment environment;
  environment.platformTheme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
  environment.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  environment.sessionBus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
  for (const QString& folder : dataFolders()) {
    const QDir portals(folder + QStringLiteral("/xdg-desktop-portal/portals"));
    for (const QString& name : portals.entryList({QStringLiteral("*.portal")}, QDir::Files)) {
      QFile file(portals.filePath(name));
      // Files of 64 KiB or more are skipped, and so are ones that cannot be opened.
      if (file.size() < 64 * 1024 && file.open(QIODevice::ReadOnly))
        environment.portalBackends << QString::fromUtf8(file.readAll());
    }
  }
  return environment;
}

QString fileChooserTheme(const ChooserEnvironment& environment) {
  // A theme the user has set wins, even on a desktop where the portal would be chosen.
  if (!environment.platformTheme.isEmpty() || gtkDesktop(environment.currentDesktop)) return {};
  if (!environment.sessionBus) return {};
  for (const QString& portal : environment.portalBackends) {
    if (offersFileChooser(portal)) return QStringLiteral("xdgdesktopportal");
  }
  return {};
}

void preferDesktopFileChooser() {
  const QString theme = fileChooserTheme(ChooserEnvironment::current());
  if (!theme.isEmpty()) qputenv("QT_QPA_PLATFORMTHEME", theme.toUtf8());
}

}  // namespace folvane::runner
