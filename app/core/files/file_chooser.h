// What the program's file chooser asks of the file system and the desktop:
// whether the desktop brings a chooser of its own, where a browse starts,
// what a typed name means, and how sizes and dates read in its list.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QQuickItem>
#include <QWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace folvane::app {

// A name or path typed into a chooser's name field, in the folder shown:
// a full path, `~/…` (the home folder), or a name in that folder. Empty
// when nothing was typed.
QString typedPath(const QString& typed, const QString& folderPath);

// Whether Qt brings the desktop's own file chooser for this platform theme
// ($QT_QPA_PLATFORMTHEME) and desktop ($XDG_CURRENT_DESKTOP): GTK's on the
// GTK desktops, the portal's and KDE's where their theme plugin is present.
// `pluginPresent` says whether a theme plugin by that key is installed.
bool desktopOffersFileChooser(const QString& platformTheme, const QString& currentDesktop,
                              const std::function<bool(const QString&)>& pluginPresent);

class FileChooserFiles : public QObject {
  Q_OBJECT
 public:
  static FileChooserFiles& instance();

  // The desktop's own chooser is used (it asks before it replaces a file).
  Q_INVOKABLE bool desktopChooser() const;
  // The folder a browse starts in: `proposed` when it is a folder, else the
  // last folder a chooser was left in, else the home folder.
  Q_INVOKABLE QUrl startFolder(const QUrl& proposed) const;
  // The folder a chooser was accepted in, for the next one.
  Q_INVOKABLE void useFolder(const QUrl& folder);
  Q_INVOKABLE bool isFolder(const QUrl& folder) const;
  Q_INVOKABLE QUrl parentFolder(const QUrl& folder) const;
  Q_INVOKABLE QUrl homeFolder() const;
  // The file URL of a local path.
  Q_INVOKABLE QUrl fileUrl(const QString& path) const { return QUrl::fromLocalFile(path); }
  // A file's name as the chooser lists it (a name that is no valid UTF-8
  // with replacement characters).
  Q_INVOKABLE QString nameOf(const QUrl& file) const;
  // Whether the file's path is no UTF-8: only its URL reaches it, not the
  // path as shown.
  Q_INVOKABLE bool reachedByBytes(const QUrl& file) const;
  // A folder's path as the chooser shows it.
  Q_INVOKABLE QString pathOf(const QUrl& folder) const;
  // A file's path as shown (bytes that are no UTF-8 as replacement
  // characters).
  Q_INVOKABLE QString shownPathOf(const QUrl& file) const;
  // What the typed text stands for, in `folder`: `url` (the file, with
  // `suffix` added when its name lacks it), `folder` (the text names an
  // existing folder), `exists` (a save would replace a file), `replaced`
  // (that file, reached through every link: replacedFile), `replacedUrl`
  // (the same by its address, the bytes of its path kept) and
  // `parentExists`; when saving (a suffix given), only `blank` for a name
  // that is empty once its spaces are taken off; only `refused`, the reason,
  // for a name with a control character and for one with a "/" whose folder
  // does not exist.
  Q_INVOKABLE QVariantMap resolve(const QString& typed, const QUrl& folder, const QString& suffix) const;
  // What any save chooser's answer stands for (save_target.h): `file` and
  // `path`, the file that will be written, and `replaced` and
  // `replacedUrl`, the file a save there replaces, when there is one, and
  // `replacesNamed`, whether that is the file of the chosen name itself
  // rather than one a link of that name leads to. Empty when the answer
  // names no file.
  Q_INVOKABLE QVariantMap saveTarget(const QUrl& chosen, const QUrl& folder) const;
  // The file a save of `path` replaces; empty when it replaces none.
  Q_INVOKABLE QString replacedFile(const QString& path) const;
  // The same for a file's address, by the bytes of its path.
  Q_INVOKABLE QString replacedFileAt(const QUrl& file) const;
  // Whether the folder's entries may be listed.
  Q_INVOKABLE bool folderReadable(const QUrl& folder) const;
  Q_INVOKABLE QString sizeText(qint64 bytes) const;
  // The item a chooser declared in `object` (an item, or a popup's content)
  // shows its dialog over, and that item's window.
  Q_INVOKABLE QQuickItem* hostItem(QObject* object) const;
  Q_INVOKABLE QWindow* windowOf(QObject* object) const;
  Q_INVOKABLE QString dateText(const QDateTime& time) const;

 private:
  FileChooserFiles();
  bool desktopChooser_ = false;
  QUrl lastFolder_;
};

}  // namespace folvane::app
