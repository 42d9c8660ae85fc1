#pragma once
// Starting the verified installer and ending the program for it. The
// installer waits for this process to end, replaces the program folder and
// starts the program again.
#include <QString>
#include <QStringList>

namespace folvane::app {

// "/SILENT", "/NORESTART", "/NOCLOSEAPPLICATIONS", "/FOLVANEUPDATE=" + this
// process's id, "/DIR=" + the folder of the running program.
QStringList installerArguments();

// Starts `file` with `arguments` as a process of its own: no shell, a new
// session, standard streams on /dev/null, no other open files. Fails with a
// platform UpdateError.
void startDetached(const QString& file, const QStringList& arguments);

// Starts the installer and ends the program with exit code 0.
void launchInstallerAndExit(const QString& file);

}  // namespace folvane::app
