#pragma once
// The program's own folders and files are its user's alone: folders 0700,
// files 0600, whatever the umask, so that nobody else can read the recent
// list, rewrite the settings, plant fonts or swap the secure store; and
// what someone else planted there while a folder was open is set aside,
// never followed or written through. What the user put there is the
// user's: a link of the user's to a file of the user's (into a folder of
// dotfiles) is followed and written through.
#include <QString>
#include <QStringList>

namespace folvane::app::private_folder {

// Makes the folder `path` with every folder missing above it, each with mode
// 0700; a folder `path` found with rights for others is narrowed to 0700,
// and one that someone else could have put there (as setAsideForeign) is
// set aside for a new one. Folders above it that were there already are left as they
// are. False when `path` is no folder afterwards.
bool make(const QString& path);

// Sets aside each entry `names` of `folder` that someone other than the
// user could have put there: a link of another owner, a link to a file of
// another owner, or anything else of another owner. Where `folder` itself
// reads as another's (a home without id mapping) ownership says nothing,
// and nothing is set aside. An entry is renamed to its name followed by
// ".vreemd-" and a number, so that the program starts afresh without it,
// and the program says so once (SetAsideNotices); nothing is ever removed.
// True when something was set aside.
bool setAsideForeign(const QString& folder, const QStringList& names);

// Whether the entry `path` may be followed and used: not one that
// setAsideForeign sets aside.
bool trusted(const QString& path);

// Narrows the folder `path` to 0700 when group or others have a right on it
// (nothing when it is missing or no folder).
void narrow(const QString& path);

// Creates the file `path` empty with mode 0600 when it is missing, and
// narrows it to 0600 when group or others have a right on it; a file the
// user made read-only (no write right for its owner), a link or anything but
// a regular file is left alone.
void keepFile(const QString& path);

}  // namespace folvane::app::private_folder
