// What a file held when it was last seen: the file itself (device and
// inode), its size, the time it was last changed and a hash of its bytes.
// Another program that replaced or wrote the file meanwhile leaves another
// fingerprint.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace folvane::app {

struct FileFingerprint {
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 modifiedNs = 0;
  QByteArray sha256;
  friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;

  // The fingerprint of the file at `path` now (links followed); none when it
  // cannot be read.
  static std::optional<FileFingerprint> of(const QString& path);
  // The same for a path given by its bytes, which need not be UTF-8.
  static std::optional<FileFingerprint> ofBytes(const QByteArray& path);
};

}  // namespace folvane::app
