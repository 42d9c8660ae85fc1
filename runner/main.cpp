// Folvane: the desktop program. It creates the application object and the
// main window, and hands its arguments to the application module in data/.
#include <QDir>
#include <QGuiApplication>
#include <QQuickStyle>
#include <csignal>

#include "core/theme/theme_font.h"
#include "developer_options.h"
#include "file_chooser_theme.h"
#include "host_window.h"
#include "native_plugins.h"
#include "program_arguments.h"
#include "session_bus.h"
#include "software_drawing.h"

int main(int argc, char** argv) {
  // A write past the user's file-size limit (ulimit -f) fails with EFBIG,
  // which the program reports, instead of ending it with unsaved work.
  std::signal(SIGXFSZ, SIG_IGN);
  // Taken before Qt reads its own options from the command line.
  const QStringList arguments = folvane::runner::programArguments(argc, argv);

  // The platform theme is chosen when the application object is made.
  folvane::runner::preferDesktopFileChooser();
  QGuiApplication app(argc, argv);
  folvane::runner::connectSessionBusEarly();
  // Before the controls' style loads, so that it builds its fonts in it.
  folvane::app::useThemeFont();
  QCoreApplication::setOrganizationName(QStringLiteral("Folvane"));
  QCoreApplication::setApplicationName(QStringLiteral("Folvane"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Folvane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("folvane"));
  QQuickStyle::setStyle(QStringLiteral("Material"));
  folvane::runner::registerNativePlugins(&app);
  folvane::runner::drawInSoftwareWithoutGraphicsCard();

  folvane::runner::HostWindow window(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")),
                                     folvane::runner::DeveloperOptions::fromEnvironment());
  window.open(arguments);
  const int code = app.exec();
  return window.failed() ? 1 : code;
}
