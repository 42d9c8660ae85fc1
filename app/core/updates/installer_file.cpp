/*
 * Keeps a download in a private temporary folder and measures it afterwards. The constructor makes
 * folder and file or throws, write() appends through the one descriptor and close() ends the
 * writing. Destruction only closes: the file stays on disk until remove() is called.
 * digestOfFile() works from a path alone and opens the file itself.
 */
#include "core/updates/installer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <cerrno>
#include <cstring>

#include "core/updates/update_error.h"

namespace folvane::app {
namespace {

UpdateError systemError(const QString& what, int error) {
  return UpdateError(UpdateError::other, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

InstallerFile::InstallerFile(const QString& tempRoot) {
  QByteArray pattern = QFile::encodeName(QDir(tempRoot).filePath(QStringLiteral("XXXXXX")));
  // mkdtemp() replaces the six X's in place, so pattern holds the folder's real name afterwards.
  if (!::mkdtemp(pattern.data())) throw systemError(QStringLiteral("Tijdelijke map niet gemaakt"), errno);
  _folder = QFile::decodeName(pattern);
  _path = QDir(_folder).filePath(QStringLiteral("update"));
  _fd = ::open(QFile::encodeName(_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (_fd < 0) {
    // Saved first, as rmdir() may overwrite errno.
    const int error = errno;
    ::rmdir(pattern.constData());
    throw systemError(QStringLiteral("Downloadbestand niet gemaakt"), error);
  }
}

InstallerFile::~InstallerFile() { close(); }

void InstallerFile::write(const QByteArray& chunk) {
  const char* data = chunk.constData();
  qsizetype left = chunk.size();
  while (left > 0) {
    // write() may take only a part: if 60 of 100 bytes go out, the next round starts at byte 60
    // with 40 left.
    const ssize_t written = ::write(_fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw systemError(QStringLiteral("Download niet geschreven"), errno);
    }
    data += written;
    left -= written;
  }
}

void InstallerFile::close() {
  if (_fd >= 0) ::close(_fd);
  // Lets a second close() do nothing, as when the destructor follows remove().
  _fd = -1;
}

void InstallerFile::remove() {
  close();
  ::unlink(QFile::encodeName(_path).constData());
  ::rmdir(QFile::encodeName(_folder).constData());
}

FileDigest digestOfFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw systemError(QStringLiteral("Download niet gelezen"), errno);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  FileDigest digest;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), static_cast<size_t>(buffer.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw systemError(QStringLiteral("Download niet gelezen"), error);
    }
    if (got == 0) break;
    // A read may fill only part of the 1 MiB buffer, so just the bytes it returned are hashed.
    hash.addData(QByteArrayView(buffer.constData(), got));
    digest.size += got;
  }
  ::close(fd);
  digest.sha256 = QString::fromLatin1(hash.result().toHex());
  return digest;
}

}  // namespace folvane::app
