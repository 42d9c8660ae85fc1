// What a file held when it was last seen: its size, the time it was last
// changed and a hash of its bytes. Another program that replaced or wrote
// the file meanwhile leaves another fingerprint.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace folvane::app {

struct FileFingerprint {
  qint64 size = 0;
  qint64 modifiedNs = 0;
  QByteArray sha256;
  friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;

  // The fingerprint of the file at `path` now (links followed); none when it
  // cannot be read.
  static std::optional<FileFingerprint> of(const QString& path);
};

}  // namespace folvane::app
