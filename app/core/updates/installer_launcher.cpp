/*
 * Starts a program that outlives this one and then ends this one. launchInstallerAndExit() spawns
 * the file with installerArguments() and goes on to exit only if startDetached() did not throw, so
 * a failed start leaves the program running.
 */
#include "core/updates/installer_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/updates/update_error.h"

extern char** environ;

namespace folvane::app {

QStringList installerArguments() {
  return {QStringLiteral("/SILENT"), QStringLiteral("/NORESTART"), QStringLiteral("/NOCLOSEAPPLICATIONS"),
          QStringLiteral("/FOLVANEUPDATE=") + QString::number(QCoreApplication::applicationPid()),
          QStringLiteral("/DIR=") + QCoreApplication::applicationDirPath()};
}

void startDetached(const QString& file, const QStringList& arguments) {
  const QByteArray program = QFile::encodeName(file);
  std::vector<QByteArray> encoded{program};
  for (const QString& argument : arguments) encoded.push_back(argument.toUtf8());
  // argv points into encoded, which must stay unchanged until posix_spawn() returns; the null
  // entry marks the end of the list.
  std::vector<char*> argv;
  for (QByteArray& a : encoded) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (int fd = 0; fd < 3; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // File actions run in the order they were added: 0 to 2 are opened first, then everything from 3
  // up is closed in the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A child inherits blocked and ignored signals; the empty mask and the default actions set below
  // undo both.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);

  pid_t pid = 0;
  // posix_spawn() returns the error number itself instead of reporting through errno.
  const int error = posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    throw UpdateError(UpdateError::platform, QStringLiteral("Het installatieprogramma kon niet starten: ") +
                                                 QString::fromLocal8Bit(std::strerror(error)));
  }
}

void launchInstallerAndExit(const QString& file) {
  startDetached(file, installerArguments());
  // With an application object, exit() only asks the event loop to stop, so this function returns;
  // without one the process ends here.
  if (QCoreApplication::instance()) {
    QCoreApplication::exit(0);
  } else {
    std::exit(0);
  }
}

}  // namespace folvane::app
