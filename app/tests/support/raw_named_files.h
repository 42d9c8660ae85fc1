// Files and folders named by bytes that need not be valid UTF-8, made in a
// folder and removed again by those bytes (QTemporaryDir reads names as
// text and would leave them behind).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace folvane::test {

class RawNamedFiles {
 public:
  explicit RawNamedFiles(const QString& folder) : folder_(QFile::encodeName(folder)) {}
  ~RawNamedFiles() {
    // The latest first: a file before the folder it lies in.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (::unlink(it->constData()) != 0) ::rmdir(it->constData());
    }
  }
  RawNamedFiles(const RawNamedFiles&) = delete;
  RawNamedFiles& operator=(const RawNamedFiles&) = delete;

  // The path of `name` (a name or a relative path) in the folder; nothing made.
  QByteArray path(const QByteArray& name) const { return folder_ + '/' + name; }
  // Writes `contents` to `name`; its path, empty when it could not be written.
  QByteArray file(const QByteArray& name, const QByteArray& contents) {
    const QByteArray at = path(name);
    const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    made_.append(at);
    const bool written = ::write(fd, contents.constData(), contents.size()) == contents.size();
    ::close(fd);
    return written ? at : QByteArray();
  }
  // Makes the folder `name`; its path, empty when it could not be made.
  QByteArray folder(const QByteArray& name) {
    const QByteArray at = path(name);
    if (::mkdir(at.constData(), 0700) != 0) return {};
    made_.append(at);
    return at;
  }
  // A file something else made, removed with the rest.
  void adopt(const QByteArray& at) { made_.append(at); }

 private:
  QByteArray folder_;
  QList<QByteArray> made_;
};

}  // namespace folvane::test
