#include "core/secure_store/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace folvane::app::private_file {
namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += n;
  }
  return true;
}

void syncFolder(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
  const QByteArray target = QFile::encodeName(path);
  // What is there may be replaced only when it is a file (not a link, a
  // pipe or a device) that its user may write.
  struct stat existing {};
  if (::lstat(target.constData(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return kNotARegularFile;
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) return systemError(errno);
  }
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = target + ".tmp-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return systemError(errno);
  }
  if (fd < 0) return systemError(EEXIST);
  int err = 0;
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.constData(), target.constData()) != 0) err = errno;
  if (err) {
    ::unlink(temp.constData());
    return systemError(err);
  }
  syncFolder(path);
  return std::nullopt;
}

std::optional<QString> createExclusively(const QString& path, const QByteArray& bytes, bool* exists) {
  if (exists) *exists = false;
  const QByteArray target = QFile::encodeName(path);
  const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST && exists) *exists = true;
    return systemError(errno);
  }
  int err = 0;
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (err) {
    ::unlink(target.constData());
    return systemError(err);
  }
  syncFolder(path);
  return std::nullopt;
}

ReadResult read(const QString& path, qint64 maxBytes) {
  ReadResult result;
  const QByteArray target = QFile::encodeName(path);
  const int fd = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      result.exists = true;
      result.error = systemError(errno);
    }
    return result;
  }
  result.exists = true;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.error = systemError(errno);
    ::close(fd);
    return result;
  }
  if (!S_ISREG(st.st_mode) || st.st_size > maxBytes) {
    result.error = S_ISREG(st.st_mode) ? kTooLarge : kNotARegularFile;
    ::close(fd);
    return result;
  }
  result.othersMayRead = (st.st_mode & 077) != 0;
  char buffer[65536];
  for (;;) {
    if (result.bytes.size() > maxBytes) {
      result.error = kTooLarge;
      break;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = systemError(errno);
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, n);
  }
  ::close(fd);
  return result;
}

}  // namespace folvane::app::private_file
