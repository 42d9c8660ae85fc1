#include "core/settings/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <ctime>

namespace folvane::app::private_folder {
namespace {

// Whether the entry at `name` is there and not the program's own: a link,
// or anything another user owns.
bool foreign(const QByteArray& name) {
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) return false;
  return S_ISLNK(st.st_mode) || st.st_uid != ::geteuid();
}

// Renames `name` out of the program's way, or removes it.
void setAside(const QByteArray& name) {
  const QByteArray stem = name + ".vreemd-" + QByteArray::number(static_cast<qint64>(::time(nullptr)));
  for (int n = 0; n < 100; ++n) {
    const QByteArray aside = n == 0 ? stem : stem + '-' + QByteArray::number(n);
    struct stat st {};
    if (::lstat(aside.constData(), &st) == 0) continue;
    if (::rename(name.constData(), aside.constData()) == 0) return;
    break;
  }
  if (::unlink(name.constData()) != 0) ::rmdir(name.constData());
}

}  // namespace

bool setAsideForeign(const QString& folder, const QStringList& names) {
  bool any = false;
  for (const QString& name : names) {
    const QByteArray entry = QFile::encodeName(QDir(folder).filePath(name));
    if (!foreign(entry)) continue;
    setAside(entry);
    any = true;
  }
  return any;
}

bool make(const QString& path) {
  const QString whole = QDir::cleanPath(QDir(path).absolutePath());
  const QStringList parts = whole.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString at;
  for (const QString& part : parts) {
    at += QLatin1Char('/') + part;
    const QByteArray name = QFile::encodeName(at);
    if (at == whole && foreign(name)) setAside(name);
    if (::mkdir(name.constData(), 0700) == 0) {
      ::chmod(name.constData(), 0700);  // the umask may have taken more
    } else if (errno != EEXIST) {
      return false;
    }
  }
  narrow(whole);
  struct stat st {};
  return ::stat(QFile::encodeName(whole).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void narrow(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 077) == 0) return;
  ::chmod(name.constData(), 0700);
}

void keepFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace folvane::app::private_folder
