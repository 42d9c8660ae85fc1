// Which platform theme the program asks Qt for, so that "PDF openen" shows
// the desktop's own file chooser where one runs.
#include <gtest/gtest.h>

#include "file_chooser_theme.h"

namespace folvane::runner {
namespace {

// Lists FileChooser among its interfaces, while the keyring's description below offers Secret
// alone.
const QString kChooserBackend = QStringLiteral(
    "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.kde\n"
    "Interfaces=org.freedesktop.impl.portal.FileChooser;org.freedesktop.impl.portal.Print;\nUseIn=KDE\n");
const QString kKeyringOnly = QStringLiteral(
    "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gnome.keyring\n"
    "Interfaces=org.freedesktop.impl.portal.Secret;\nUseIn=gnome\n");

// An empty expected theme means that the program asks for none. The first row puts the keyring's
// description before the one with the chooser, so a search that stopped at the first description
// would fail it. The GNOME row names its desktop as "ubuntu:GNOME", a list separated by colons, so
// comparing the whole value with "GNOME" would miss it.
TEST(FileChooserTheme, ThePortalOnlyWhereItOffersAChooserAndQtWouldNotUseGtk) {
  struct Case {
    const char* what;
    ChooserEnvironment environment;
    QString theme;
  } cases[] = {
      {"KDE with the portal", {{}, "KDE", true, {kKeyringOnly, kChooserBackend}}, "xdgdesktopportal"},
      {"no desktop named, portal", {{}, {}, true, {kChooserBackend}}, "xdgdesktopportal"},
      {"GNOME: Qt loads its GTK theme", {{}, "ubuntu:GNOME", true, {kChooserBackend}}, {}},
      {"XFCE: Qt loads its GTK theme", {{}, "XFCE", true, {kChooserBackend}}, {}},
      {"the user's own theme stays", {"qt6ct", "KDE", true, {kChooserBackend}}, {}},
      {"no session bus", {{}, "KDE", false, {kChooserBackend}}, {}},
      {"no backend with a chooser", {{}, "KDE", true, {kKeyringOnly}}, {}},
      {"no portal at all", {{}, {}, false, {}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(fileChooserTheme(c.environment), c.theme) << c.what;
}

}  // namespace
}  // namespace folvane::runner
