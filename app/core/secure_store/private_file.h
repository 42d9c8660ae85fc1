#pragma once
// Files only their owner may read, for the secure store: written atomically
// (a uniquely named temporary file in the same folder, created exclusively
// with mode 0600 and without following links, flushed, renamed over the
// target, the folder flushed) or created exclusively. A link the user made
// to a file of the user's (private_folder::trusted) is followed: the file
// it leads to is read and written, and the link stays.
#include <QByteArray>
#include <QString>
#include <optional>

namespace folvane::app::private_file {

inline const QString kNotARegularFile = QStringLiteral("dit is geen gewoon bestand");
inline const QString kTooLarge = QStringLiteral("het bestand is te groot");

// The system's text of the failure, or none when the bytes are in place. An
// existing file that may not be written is refused and kept, as is anything
// there that is no regular file: a link that is not the user's, a pipe, a
// device (kNotARegularFile). These files are read the same way.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);
// Creates `path` with `bytes` only when it does not exist yet (mode 0600).
// Answers false with `exists` set when another file was there first.
std::optional<QString> createExclusively(const QString& path, const QByteArray& bytes, bool* exists);

struct ReadResult {
  bool exists = false;
  QByteArray bytes;
  std::optional<QString> error;
  bool othersMayRead = false;  // group or others have any permission on it
};
// Reads a whole file without following a link at its name that is not the
// user's, without
// waiting on a pipe or device (only a regular file is read:
// kNotARegularFile), and no more than `maxBytes` (kTooLarge).
ReadResult read(const QString& path, qint64 maxBytes = qint64(64) << 20);

}  // namespace folvane::app::private_file
