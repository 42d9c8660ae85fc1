// What the answer of a save chooser means, whichever chooser gave it (the
// desktop's or the program's): the path that will be written, and the file
// that a save there replaces.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace folvane::app {

// The path a save chooser's answer names. A file URL stands as it is; a name
// or path typed without a scheme is read in `folder` (a full path, also one
// from "~/", as it stands). ".pdf" is added when the name does not end in
// it. Nothing when the answer names no file on this computer, or a name
// that is empty once its spaces are taken off ("   .pdf" too).
std::optional<QString> savePath(const QUrl& chosen, const QUrl& folder = QUrl());

// As savePath, as a file URL, which keeps the bytes of a path that is no
// UTF-8 (a folder the chooser listed by its bytes): ".pdf" is added to such
// a name as to any.
std::optional<QUrl> saveUrl(const QUrl& chosen, const QUrl& folder = QUrl());

// Whether the name at the end of `path` is empty once its spaces and its
// ".pdf" are taken off.
bool blankFileName(const QString& path);

// The file a save of `path` replaces: the file reached through every link
// on the way (realpath). Nothing when nothing is there, a link whose file
// is missing included: the save then writes a new file in the link's place.
std::optional<QString> replacedFile(const QString& path);
// The same for a file URL, by the bytes of its path; the file as shown.
std::optional<QString> replacedFile(const QUrl& file);
// The same as an address that keeps the bytes of its path: the file agreed
// to, when the user agrees to replace it.
std::optional<QUrl> replacedFileUrl(const QUrl& file);

}  // namespace folvane::app
