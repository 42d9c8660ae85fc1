#pragma once
// The program's desktop entries (the menu entry and a launcher on the
// desktop): their Icon is pointed at the chosen icon. Only entries whose Exec
// starts this very program are touched, and only when the Icon differs.
#include <QString>
#include <QStringList>
#include <optional>

namespace folvane::runner {

// The program an entry's Exec line starts (its first word, unquoted), or nothing.
std::optional<QString> execProgram(const QString& execValue);

// The entry's text with Icon set to `icon`, or nothing when the entry is not
// this program's (`program`), has no Icon, or already shows `icon`.
std::optional<QByteArray> withIcon(const QByteArray& entry, const QString& program, const QString& icon);

// Rewrites the entry file in place (atomically, keeping its mode); true when it changed.
bool updateEntryIcon(const QString& file, const QString& program, const QString& icon);

// The entry files of this program: "folvane.desktop" in the user's
// applications folder and on the desktop.
QStringList programEntryFiles();

// Tells the desktop that entries changed (update-desktop-database, when present).
void announceEntryChange(const QStringList& changedFiles);

}  // namespace folvane::runner
