// A file on this computer as a chooser names it: by the bytes of its path,
// which need not be valid UTF-8. Qt's file classes and the core take paths
// as text, in which such a name cannot be written; a file whose path is not
// UTF-8 is therefore located once by its bytes and held (a descriptor that
// only locates it), and reached through that descriptor's path,
// /proc/self/fd/N, for as long as any copy of its LocalFile lives. When only
// its folder's path is no UTF-8 the folder is held (/proc/self/fd/N/name),
// so that a file yet to be written there is reached too. The bytes are kept
// with it: a document saved in place is written under them again, and the
// recent list keeps them (stored()).
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace folvane::app {

class LocalFile {
 public:
  LocalFile() = default;
  // The file at a path given as text (a drop, the command line).
  explicit LocalFile(const QString& path);
  // The file a local file URL names; nothing for any other URL.
  static std::optional<LocalFile> fromUrl(const QUrl& url);
  // The file a local file URL names, held by a descriptor from now on
  // whatever its name says: the file a user agreed to replace. Its path is
  // the descriptor's, which the core's write takes for that very file, and
  // which writes nothing when that file no longer bears its name. A link
  // found at the name is not followed: check() fails. Nothing for any other
  // URL.
  static std::optional<LocalFile> heldFile(const QUrl& url);
  // The file at the path `bytes`, as fromUrl() reaches it.
  static LocalFile fromBytes(const QByteArray& bytes);
  // The file a stored() text names: a path, or the file URL of a path that
  // is no UTF-8.
  static LocalFile fromStored(const QString& stored);
  // The path of a stored() text as shown (replacement characters).
  static QString shownOfStored(const QString& stored);

  // The file that bears this file's path now, held by a descriptor (links
  // followed) so that a write reaches that very file and no other; itself
  // when nothing bears the path, or when it has no bytes (a descriptor's
  // path given as text).
  LocalFile heldNow() const;

  // A path that reaches the file: its own, or the held descriptor's.
  QString path() const { return path_; }
  // The path and the name as shown (bytes that are no UTF-8 as
  // replacement characters).
  QString shownPath() const { return shownPath_; }
  QString name() const;
  // The path as the system gave it.
  QByteArray bytes() const { return bytes_; }
  // The path as text that keeps its bytes: the path itself when it is
  // UTF-8, else its file URL (percent escapes).
  QString stored() const;
  // The folder's path as text; empty when its bytes are no UTF-8.
  QString folder() const;
  // Reached through a held descriptor.
  bool held() const { return held_ != nullptr; }
  // Whether nothing is there any more (a link whose file is gone counts).
  // Something there that is no file to read (a folder, a pipe) is not gone.
  bool gone() const;
  // A failure's text naming the file by its shown path, not the descriptor's.
  QString shown(QString text) const;
  // Fails, with the shown path and the system's reason ("… (os error N)"),
  // when the file could not be located by its bytes.
  void check() const;
  // The whole file. Fails as check() does, or with the reason it could not
  // be read.
  QByteArray read() const;

 private:
  struct Held;
  std::shared_ptr<const Held> held_;
  QString path_;
  QString shownPath_;
  QByteArray bytes_;
};

}  // namespace folvane::app
