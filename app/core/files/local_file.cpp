/*
 * Turns a path given as text, bytes, a file URL or stored text into an object that can be named,
 * checked and read. Text that is UTF-8 is opened by its own path; other paths, and files asked for
 * by heldFile() or heldNow(), go through a descriptor under /proc/self/fd. Copies share that
 * descriptor, and the last one to go closes it. fromUrl() and heldFile() do not throw when the
 * file cannot be located: the error waits in `held_` for check(), gone() or read().
 */
#include "core/files/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/files/raw_file_names.h"

namespace folvane::app {

struct LocalFile::Held {
  Held(const QByteArray& bytes, int flags) : fd(::open(bytes.constData(), O_PATH | O_CLOEXEC | flags)), error(errorOf(fd)) {}
  ~Held() {
    if (fd >= 0) ::close(fd);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  const int fd;
  // Declared after `fd` because members are initialised in this order: errorOf() needs the opened
  // descriptor, and must read errno before another call changes it.
  const int error;

 private:
  // The failure to locate the file; a link held in its place (O_NOFOLLOW)
  // counts as one.
  static int errorOf(int fd) {
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    // O_PATH with O_NOFOLLOW opens the link itself instead of failing, so `fd` can be valid while
    // `error` is ELOOP.
    return S_ISLNK(st.st_mode) ? ELOOP : 0;
  }
};

namespace {

std::runtime_error systemFailure(const QString& path, int error) {
  // The arguments fill the literal before it is joined to `path`, so a "%1" in a file's name stays
  // as it is.
  return std::runtime_error(
      (path + QStringLiteral(": %1 (os error %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error))
          .toStdString());
}

}  // namespace

LocalFile::LocalFile(const QString& path) : path_(path), shownPath_(path), bytes_(QFile::encodeName(path)) {}

LocalFile LocalFile::fromBytes(const QByteArray& bytes) {
  return fromUrl(fileUrlOfBytes(bytes)).value_or(LocalFile(QString::fromUtf8(bytes)));
}

LocalFile LocalFile::fromStored(const QString& stored) {
  if (stored.startsWith(QLatin1String("file:///"))) {
    if (auto file = fromUrl(QUrl(stored))) return *file;
  }
  return LocalFile(stored);
}

QString LocalFile::shownOfStored(const QString& stored) {
  if (!stored.startsWith(QLatin1String("file:///"))) return stored;
  // Only decodes; unlike fromStored() it opens no descriptor, so it also serves for a file that is
  // gone.
  return QFile::decodeName(localPathBytes(QUrl(stored)));
}

LocalFile LocalFile::heldNow() const {
  if (bytes_.isEmpty() || bytes_.startsWith("/proc/self/fd/")) return *this;
  auto held = std::make_shared<const Held>(bytes_, 0);
  if (held->fd < 0) return *this;
  LocalFile file = *this;
  file.path_ = QStringLiteral("/proc/self/fd/%1").arg(held->fd);
  file.held_ = std::move(held);
  return file;
}

QString LocalFile::stored() const {
  if (isUtf8(bytes_)) return QString::fromUtf8(bytes_);
  return fileUrlOfBytes(bytes_).toString(QUrl::FullyEncoded);
}

QString LocalFile::folder() const {
  const qsizetype slash = bytes_.lastIndexOf('/');
  if (slash < 0) return QStringLiteral(".");
  const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : bytes_.left(slash);
  return isUtf8(folder) ? QString::fromUtf8(folder) : QString();
}

std::optional<LocalFile> LocalFile::fromUrl(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QByteArray bytes = localPathBytes(url);
  if (isUtf8(bytes)) return LocalFile(QString::fromUtf8(bytes));
  LocalFile file;
  file.shownPath_ = QFile::decodeName(bytes);
  file.bytes_ = bytes;
  // A name that is text in a folder whose path is not: the folder is held,
  // so that a file that is not there yet (a save) is reached too.
  const qsizetype slash = bytes.lastIndexOf('/');
  const QByteArray name = bytes.mid(slash + 1);
  // For the bytes "/d\xE9/x.pdf" the folder "/d\xE9" is held and the path ends in "/x.pdf"; for
  // "/d/\xE9.pdf" the file itself must be held, as its name cannot be written as text.
  const bool inFolder = slash > 0 && !name.isEmpty() && isUtf8(name);
  auto held = inFolder ? std::make_shared<const Held>(bytes.left(slash), O_DIRECTORY) : std::make_shared<const Held>(bytes, 0);
  // Opened through the descriptor's path, the file is opened anew, with the
  // opener's own mode and the permissions checked as for its own path.
  if (held->fd >= 0) {
    file.path_ = QStringLiteral("/proc/self/fd/%1").arg(held->fd);
    if (inFolder) file.path_ += u'/' + QString::fromUtf8(name);
  }
  // Kept even when the open failed, with `path_` left empty: check() then has the error to throw.
  file.held_ = std::move(held);
  return file;
}

std::optional<LocalFile> LocalFile::heldFile(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QByteArray bytes = localPathBytes(url);
  LocalFile file;
  file.shownPath_ = QFile::decodeName(bytes);
  file.bytes_ = bytes;
  auto held = std::make_shared<const Held>(bytes, O_NOFOLLOW);
  // Tests `error`, not `fd`: a link has a valid descriptor here and must get no path.
  if (held->error == 0) file.path_ = QStringLiteral("/proc/self/fd/%1").arg(held->fd);
  file.held_ = std::move(held);
  return file;
}

QString LocalFile::name() const { return shownPath_.mid(shownPath_.lastIndexOf(u'/') + 1); }

bool LocalFile::gone() const {
  if (held_ && held_->error != 0) return held_->error == ENOENT || held_->error == ENOTDIR;
  if (path_.isEmpty()) return true;
  struct stat st {};
  if (::stat(QFile::encodeName(path_).constData(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

QString LocalFile::shown(QString text) const {
  // An empty `path_` would match between all characters and scatter the shown path through the
  // text.
  if (held_ && !path_.isEmpty()) text.replace(path_, shownPath_);
  return text;
}

void LocalFile::check() const {
  if (held_ && held_->error != 0) throw systemFailure(shownPath_, held_->error);
}

QByteArray LocalFile::read() const {
  check();
  // O_NONBLOCK keeps the open from waiting when the path is a pipe that nobody writes to.
  const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw systemFailure(shownPath_, errno);
  QByteArray bytes;
  int error = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      bytes.append(buffer, n);
    }
  }
  ::close(fd);
  // Thrown only after the descriptor is closed; the error was saved before, since close() may
  // change errno.
  if (error != 0) throw systemFailure(shownPath_, error);
  return bytes;
}

}  // namespace folvane::app
