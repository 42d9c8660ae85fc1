#pragma once
// The downloaded installer on disk. It waits in a folder of its own inside
// the user's temporary folder, which on Linux is shared: the folder is made
// private (mkdtemp, mode 0700) and the file "update" in it exclusively, not
// through a link, readable and runnable by the user alone.
#include <QByteArray>
#include <QString>

namespace folvane::app {

class InstallerFile {
 public:
  // Makes the folder inside `tempRoot` and the empty file in it; fails with
  // an UpdateError.
  explicit InstallerFile(const QString& tempRoot);
  ~InstallerFile();
  InstallerFile(const InstallerFile&) = delete;
  InstallerFile& operator=(const InstallerFile&) = delete;

  QString path() const { return _path; }
  QString folder() const { return _folder; }

  // Appends the chunk; fails with an UpdateError.
  void write(const QByteArray& chunk);
  void close();
  // Deletes the file and then its folder, ignoring failures.
  void remove();

 private:
  QString _folder;
  QString _path;
  int _fd = -1;
};

// The length and lower-case hexadecimal SHA-256 of the file at `path`, read
// anew without following a link; fails with an UpdateError. Runs on any thread.
struct FileDigest {
  qint64 size = 0;
  QString sha256;
};
FileDigest digestOfFile(const QString& path);

}  // namespace folvane::app
