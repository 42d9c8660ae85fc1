#include "core/settings/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <ctime>
#include <optional>

#include "core/settings/set_aside_notices.h"

namespace folvane::app::private_folder {
namespace {

std::optional<uid_t> ownerOf(const QByteArray& path, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0) return std::nullopt;
  return st.st_uid;
}

// The folder part of a path as bytes ("." without a slash).
QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Whether someone other than the user could have put the entry `name`
// there: a link of another owner, a link to a file of another owner, or
// anything else of another owner. In a folder that reads as another's (a
// home without id mapping) owners say nothing, and nothing counts as
// planted.
bool planted(const QByteArray& name) {
  const uid_t user = ::geteuid();
  if (ownerOf(folderOf(name), true) != user) return false;
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) return false;
  if (st.st_uid != user) return true;
  if (!S_ISLNK(st.st_mode)) return false;
  const std::optional<uid_t> target = ownerOf(name, true);
  return target && *target != user;
}

// Renames `name` out of the program's way; what it is called now, or
// nothing when it could not be renamed (it is then left as it is).
std::optional<QByteArray> setAside(const QByteArray& name) {
  const QByteArray stem = name + ".vreemd-" + QByteArray::number(static_cast<qint64>(::time(nullptr)));
  for (int n = 0; n < 100; ++n) {
    const QByteArray aside = n == 0 ? stem : stem + '-' + QByteArray::number(n);
    struct stat st {};
    if (::lstat(aside.constData(), &st) == 0) continue;
    if (::rename(name.constData(), aside.constData()) == 0) return aside;
    break;
  }
  return std::nullopt;
}

// Sets `name` aside and says so; false when it stays.
bool setAsideAndSay(const QByteArray& name) {
  const std::optional<QByteArray> aside = setAside(name);
  if (!aside) {
    qWarning().noquote() << QStringLiteral("%1 is van een andere gebruiker en kon niet opzij worden gezet")
                                .arg(QFile::decodeName(name));
    return false;
  }
  const qsizetype slash = aside->lastIndexOf('/');
  SetAsideNotices::instance().add(QStringLiteral("In %1 stond %2 van een andere gebruiker; het is opzijgezet als %3.")
                                      .arg(QFile::decodeName(folderOf(name)),
                                           QFile::decodeName(name.mid(name.lastIndexOf('/') + 1)),
                                           QFile::decodeName(aside->mid(slash + 1))));
  return true;
}

}  // namespace

bool setAsideForeign(const QString& folder, const QStringList& names) {
  bool any = false;
  for (const QString& name : names) {
    const QByteArray entry = QFile::encodeName(QDir(folder).filePath(name));
    if (planted(entry) && setAsideAndSay(entry)) any = true;
  }
  return any;
}

bool trusted(const QString& path) { return !planted(QFile::encodeName(path)); }

bool make(const QString& path) {
  const QString whole = QDir::cleanPath(QDir(path).absolutePath());
  const QStringList parts = whole.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString at;
  for (const QString& part : parts) {
    at += QLatin1Char('/') + part;
    const QByteArray name = QFile::encodeName(at);
    if (at == whole && planted(name)) setAsideAndSay(name);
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
  // A file the user made read-only keeps its mode: narrowed to 0600 it
  // would be writable again.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0 && (st.st_mode & S_IWUSR) != 0) {
    ::fchmod(fd, 0600);
  }
  ::close(fd);
}

}  // namespace folvane::app::private_folder
