#pragma once
// The program's own folders and files are its user's alone: folders 0700,
// files 0600, whatever the umask, so that nobody else can read the recent
// list, rewrite the settings, plant fonts or swap the secure store.
#include <QString>

namespace folvane::app::private_folder {

// Makes the folder `path` with every folder missing above it, each with mode
// 0700; a folder `path` found with rights for others is narrowed to 0700.
// Folders above it that were there already are left as they are. False when
// `path` is no folder afterwards.
bool make(const QString& path);

// Narrows the folder `path` to 0700 when group or others have a right on it
// (nothing when it is missing or no folder).
void narrow(const QString& path);

// Creates the file `path` empty with mode 0600 when it is missing, and
// narrows it to 0600 when group or others have a right on it; a link or
// anything but a regular file is left alone.
void keepFile(const QString& path);

}  // namespace folvane::app::private_folder
