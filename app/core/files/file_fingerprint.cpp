/*
 * Takes a file's identity, size, change time and SHA-256 from a single open descriptor, so that
 * all of them belong to the same file even if its name is given to another meanwhile.
 */
#include "core/files/file_fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>

namespace folvane::app {

std::optional<FileFingerprint> FileFingerprint::of(const QString& path) { return ofBytes(QFile::encodeName(path)); }

std::optional<FileFingerprint> FileFingerprint::ofBytes(const QByteArray& path) {
  if (path.isEmpty()) return std::nullopt;
  // Without O_NONBLOCK, opening a named pipe that has no writer would hang before fstat() could
  // turn it down.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<FileFingerprint> seen;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    bool read = true;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // A read that fails halfway gives no fingerprint at all, never a hash of part of the file.
      if (n < 0) read = false;
      if (n <= 0) break;
      hash.addData(QByteArrayView(buffer, n));
    }
    if (read) {
      seen = FileFingerprint{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
                             static_cast<qint64>(st.st_size),
                             static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, hash.result()};
    }
  }
  ::close(fd);
  return seen;
}

}  // namespace folvane::app
