// A small program on the real installer start and exit path: it checks the
// update server given on its command line, installs the offer with the real
// launcher and ends the way the program does. Used by the update tests.
//   update_exit_probe <manifest address> <CA file> <key> <temporary folder>
#include <QCoreApplication>
#include <QDir>
#include <QSslCertificate>
#include <QTimer>

#include "core/updates/app_updates.h"
#include "core/updates/https_update_transport.h"
#include "core/updates/installer_launcher.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) return 2;
  folvane::app::AppUpdatesSettings settings;
  settings.manifest = QUrl(args[1]);
  settings.key = args[3];
  settings.current = folvane::app::AppVersion(QStringLiteral("0.1.6"), 7);
  settings.transport = std::make_shared<folvane::app::HttpsUpdateTransport>(QSslCertificate::fromPath(args[2]));
  const QString temp = args[4];
  settings.tempFolder = [temp] { return temp; };
  settings.launch = folvane::app::launchInstallerAndExit;
  folvane::app::AppUpdates updates(std::move(settings));
  QObject::connect(&updates, &folvane::app::AppUpdates::changed, &app, [&] {
    if (updates.hasOffer() && !updates.checking() && !updates.installing()) {
      QTimer::singleShot(0, &app, [&] { updates.install(); });
    }
  });
  bool failed = false;
  QObject::connect(&updates, &folvane::app::AppUpdates::changed, &app, [&] {
    if (!updates.error().isEmpty() && !failed) {
      failed = true;
      QCoreApplication::exit(3);
    }
  });
  updates.start();
  return app.exec();
}
