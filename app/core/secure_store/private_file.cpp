/*
 * Reads and writes whole files with POSIX calls, creating new ones with mode 0600. writeAtomically
 * fills a temporary file beside the target and renames it into place, so a reader sees the old
 * content or the new, not a part. createExclusively writes straight to a name that must be free.
 * Reading and atomic writing first let reached follow a link; both writers end by syncing the
 * folder. The writers answer an error text, or nothing on success.
 */
#include "core/secure_store/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>
#include <stdlib.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "core/settings/private_folder.h"

namespace folvane::app::private_file {
namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool writeAll(int fd, const QByteArray& bytes) {
  // write may take fewer bytes than asked, so each round goes on from done. On failure errno is
  // left for the caller to read.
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

// The file a write or read of `path` reaches: `path` itself, or, where it
// is a link the user made (private_folder::trusted), the file it leads to,
// which need not be there yet. None for a link that is not the user's.
std::optional<QByteArray> reached(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  struct stat st {};
  // lstat looks at the link itself. A path that is no link, or is not there, goes back unchanged,
  // and the caller's own open deals with it.
  if (::lstat(bytes.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return bytes;
  if (!private_folder::trusted(path)) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(bytes.constData(), resolved) != nullptr) return QByteArray(resolved);
  // A link to a file not made yet: that name in the folder it leads to.
  const QByteArray target = QFile::encodeName(QFileInfo(path).symLinkTarget());
  // The folder is resolved and the file name put back: a target /data/new.key with /data leading
  // to /mnt/d gives /mnt/d/new.key. For a target directly under the root the folder is "/", which
  // is dropped below to avoid a double slash.
  const qsizetype slash = target.lastIndexOf('/');
  if (slash < 0 || ::realpath(target.left(slash == 0 ? 1 : slash).constData(), resolved) == nullptr) return std::nullopt;
  const QByteArray folder(resolved);
  return (folder == "/" ? QByteArray() : folder) + target.mid(slash);
}

// Makes the new name itself last through a crash, as syncing the file covers its content. Failures
// are ignored, because the file is already in place.
void syncFolder(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
  const std::optional<QByteArray> reachedTarget = reached(path);
  if (!reachedTarget) return kNotARegularFile;
  const QByteArray target = *reachedTarget;
  // What is there may be replaced only when it is a file (not a link, a
  // pipe or a device) that its user may write.
  struct stat existing {};
  if (::lstat(target.constData(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return kNotARegularFile;
    // Renaming needs write permission on the folder, not on the file, so without this check a
    // read-only file would be replaced.
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) return systemError(errno);
  }
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    // Beside the target, because rename cannot cross file systems. A name already taken leads to
    // another random one, up to 16 times; other errors end the attempt.
    temp = target + ".tmp-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return systemError(errno);
  }
  if (fd < 0) return systemError(EEXIST);
  int err = 0;
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file. The first error is the one reported, so close does not overwrite it.
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.constData(), target.constData()) != 0) err = errno;
  if (err) {
    ::unlink(temp.constData());
    return systemError(err);
  }
  syncFolder(QFile::decodeName(target));
  return std::nullopt;
}

std::optional<QString> createExclusively(const QString& path, const QByteArray& bytes, bool* exists) {
  if (exists) *exists = false;
  const QByteArray target = QFile::encodeName(path);
  // O_EXCL makes the check and the creation one step, and also refuses a link at this name, which
  // is why reached is not used here.
  const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST && exists) *exists = true;
    return systemError(errno);
  }
  int err = 0;
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  // The partial file is removed; otherwise the next attempt would find the name taken.
  if (err) {
    ::unlink(target.constData());
    return systemError(err);
  }
  syncFolder(path);
  return std::nullopt;
}

ReadResult read(const QString& path, qint64 maxBytes) {
  ReadResult result;
  const std::optional<QByteArray> target = reached(path);
  if (!target) {
    result.exists = true;
    result.error = kNotARegularFile;
    return result;
  }
  // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the type check below then
  // turns it away. Links were followed already, so one found here is an error.
  const int fd = ::open(target->constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // No file is an ordinary outcome: exists stays false and error empty. Other failures set
    // exists, so they are not taken for a file that is not there.
    if (errno != ENOENT) {
      result.exists = true;
      result.error = systemError(errno);
    }
    return result;
  }
  result.exists = true;
  struct stat st {};
  // Asks about the open descriptor, so the checks hold for the very file that is read, even if the
  // path changes meanwhile.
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
  // True when the group or others have a permission bit: 0600 gives false, 0640 true.
  result.othersMayRead = (st.st_mode & 077) != 0;
  char buffer[65536];
  for (;;) {
    // Checked again because the file may grow after fstat. Exactly maxBytes is accepted. On this
    // error, or a failed read, bytes keeps what was read so far, so callers must look at error
    // first.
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
