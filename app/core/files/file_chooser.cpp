/*
 * Answers what a file chooser in QML asks about folders, typed names and save targets, through one
 * shared object. Paths take two routes: one that is valid UTF-8 goes through QString and QDir,
 * another stays a byte array, because decoding it would lose the bytes that reach the file.
 * resolve() turns typed text into a map whose keys tell the caller which case applies, and
 * saveTarget() does so for a chosen file. useFolder() stores the folder that a later startFolder()
 * can fall back on.
 */
#include "core/files/file_chooser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJSEngine>
#include <QLibraryInfo>
#include <QLocale>
#include <QQuickWindow>

#include "core/files/raw_file_names.h"
#include "core/files/save_target.h"
#include "core/files/typed_name_check.h"
#include "core/tools/compress_dialog_state.h"

namespace folvane::app {

QString typedPath(const QString& typed, const QString& folderPath) {
  QString text = typed;
  const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
  // Taking the folder off first lets a "~" typed after it still mean home: in "/docs",
  // "/docs/~/a.pdf" becomes "~/a.pdf" and then a.pdf in the home folder. "/docs/a.pdf" becomes
  // "a.pdf" and is joined to the folder again below.
  if (!folderPath.isEmpty() && text.startsWith(prefix)) text = text.mid(prefix.size());
  if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) text = QDir::homePath() + text.mid(1);
  if (text.isEmpty()) return {};
  return QDir::isAbsolutePath(text) || folderPath.isEmpty() ? text : QDir(folderPath).filePath(text);
}

bool desktopOffersFileChooser(const QString& platformTheme, const QString& currentDesktop,
                              const std::function<bool(const QString&)>& pluginPresent) {
  // The themes whose plugin brings a file dialog of the desktop.
  static const QStringList choosers = {QStringLiteral("gtk3"), QStringLiteral("xdgdesktopportal"),
                                       QStringLiteral("flatpak"), QStringLiteral("snap"), QStringLiteral("kde")};
  QStringList themes = platformTheme.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // Without one named, Qt picks the desktop's.
  static const QStringList gtk = {QStringLiteral("GNOME"), QStringLiteral("X-CINNAMON"), QStringLiteral("UNITY"),
                                  QStringLiteral("MATE"),  QStringLiteral("XFCE"),       QStringLiteral("LXDE")};
  // The variable may list several names: "ubuntu:GNOME" gives no theme for the first part and
  // "gtk3" for the second. These join the themes named outright, and one that passes below is
  // enough.
  for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString name = desktop.trimmed().toUpper();
    if (gtk.contains(name)) themes << QStringLiteral("gtk3");
    if (name == QLatin1String("KDE")) themes << QStringLiteral("kde");
  }
  for (const QString& theme : themes) {
    const QString key = theme.trimmed().toLower();
    // "flatpak" and "snap" have no plugin file of their own in the table of themePluginPresent(),
    // so they are looked up under the portal's key.
    if (choosers.contains(key) && pluginPresent(key == QLatin1String("flatpak") || key == QLatin1String("snap")
                                                    ? QStringLiteral("xdgdesktopportal")
                                                    : key))
      return true;
  }
  return false;
}

namespace {

// Whether a platform theme plugin for `key` lies in one of Qt's plugin folders.
bool themePluginPresent(const QString& key) {
  // A key without an entry here gives an empty list, and so the answer false.
  static const QHash<QString, QStringList> files = {
      {QStringLiteral("gtk3"), {QStringLiteral("libqgtk3.so")}},
      {QStringLiteral("xdgdesktopportal"), {QStringLiteral("libqxdgdesktopportal.so")}},
      {QStringLiteral("kde"), {QStringLiteral("KDEPlasmaPlatformTheme6.so"), QStringLiteral("KDEPlasmaPlatformTheme.so")}}};
  QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& folder : folders) {
    for (const QString& file : files.value(key)) {
      if (QFileInfo::exists(folder + QStringLiteral("/platformthemes/") + file)) return true;
    }
  }
  return false;
}

QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.path(); }

// A folder's path as the bytes the file system holds: a folder listed by
// those bytes keeps them (its name need not be UTF-8).
QByteArray folderBytes(const QUrl& folder) {
  return folder.isLocalFile() ? localPathBytes(folder) : QFile::encodeName(folder.path());
}

bool isDirectory(const QByteArray& path) {
  struct stat st {};
  return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `exists`, and `replaced` and `replacedUrl` when a save of `file` replaces
// a file: that file as shown and by its address.
void insertReplaced(QVariantMap& result, const QUrl& file) {
  // `exists` is set in both cases; the other two keys are there only when a file would be
  // replaced, so callers can test for their presence.
  const std::optional<QUrl> replaced = app::replacedFileUrl(file);
  result.insert(QStringLiteral("exists"), replaced.has_value());
  if (!replaced) return;
  result.insert(QStringLiteral("replaced"), QFile::decodeName(localPathBytes(*replaced)));
  result.insert(QStringLiteral("replacedUrl"), *replaced);
}

// What a name typed in a folder whose path is no UTF-8 stands for, joined
// to that path's bytes (as resolve() says).
QVariantMap resolveInRawFolder(const QString& typed, const QByteArray& folder, const QString& suffix) {
  QVariantMap result;
  // Joined as bytes: only the typed name is encoded, and the folder's own bytes are never decoded.
  // A folder that already ends in "/" gets no second one.
  QByteArray path = (folder.endsWith('/') ? folder : folder + '/') + typed.toUtf8();
  // Tested before the suffix is added, so that the name of an existing folder opens it instead of
  // becoming a file name.
  if (isDirectory(path)) {
    result.insert(QStringLiteral("folder"), fileUrlOfBytes(path));
    return result;
  }
  if (!suffix.isEmpty() && blankFileName(typed)) {
    result.insert(QStringLiteral("blank"), true);
    return result;
  }
  // With suffix "pdf", "Report" becomes "Report.pdf", "Report.PDF" stays as it is and "a.txt"
  // becomes "a.txt.pdf".
  if (!suffix.isEmpty() && !typed.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) path += '.' + suffix.toUtf8();
  const QUrl url = fileUrlOfBytes(path);
  insertReplaced(result, url);
  result.insert(QStringLiteral("url"), url);
  // The typed name holds no "/" on this route, so its parent is the folder itself.
  result.insert(QStringLiteral("parentExists"), isDirectory(folder));
  return result;
}

}  // namespace

// Created at the first call, which also settles desktopChooser_ for the rest of the run. That call
// must come after the QGuiApplication is set up, since the constructor reads its platform name.
FileChooserFiles& FileChooserFiles::instance() {
  static FileChooserFiles files;
  return files;
}

FileChooserFiles::FileChooserFiles() {
  // Without a display server Qt loads no desktop theme.
  const QString platform = QGuiApplication::platformName();
  const bool desktopPlatform = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
  desktopChooser_ = desktopPlatform && desktopOffersFileChooser(qEnvironmentVariable("QT_QPA_PLATFORMTHEME"),
                                                                qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                                                themePluginPresent);
}

bool FileChooserFiles::desktopChooser() const { return desktopChooser_; }

namespace {

// A folder's URL in its clean form, the bytes of a path that is no UTF-8 kept.
QUrl cleanFolder(const QUrl& folder) {
  const QByteArray bytes = folderBytes(folder);
  // Left as it is, not cleaned: QDir::cleanPath works on a QString, which can't hold these bytes.
  if (!isUtf8(bytes)) return fileUrlOfBytes(bytes);
  return QUrl::fromLocalFile(QDir::cleanPath(QString::fromUtf8(bytes)));
}

}  // namespace

QUrl FileChooserFiles::startFolder(const QUrl& proposed) const {
  if (isFolder(proposed)) return cleanFolder(proposed);
  // Tested again because the folder may have been removed or unmounted since it was stored. It
  // needs no cleaning, as useFolder() stored it clean.
  if (isFolder(lastFolder_)) return lastFolder_;
  return homeFolder();
}

void FileChooserFiles::useFolder(const QUrl& folder) {
  // An address that is no folder is ignored, and the one remembered earlier stays.
  if (isFolder(folder)) lastFolder_ = cleanFolder(folder);
}

bool FileChooserFiles::isFolder(const QUrl& folder) const {
  const QByteArray path = folderBytes(folder);
  // A relative path is turned down, as stat() would read it against the process's working
  // directory. A link to a folder counts as a folder.
  return path.startsWith('/') && isDirectory(path);
}

QUrl FileChooserFiles::parentFolder(const QUrl& folder) const {
  QByteArray bytes = folderBytes(folder);
  if (!isUtf8(bytes)) {
    while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
    // Without its trailing slashes, "/x/y/" is cut at the last "/" to "/x", while "/x" has its
    // only slash at 0 and gives "/". A path without a slash has no parent to name and comes back
    // unchanged.
    const qsizetype slash = bytes.lastIndexOf('/');
    return slash < 0 ? folder : fileUrlOfBytes(slash == 0 ? QByteArray("/") : bytes.left(slash));
  }
  QDir dir(localPath(folder));
  // When the step up fails, the caller gets the same folder back rather than an empty address.
  if (!dir.cdUp()) return folder;
  return QUrl::fromLocalFile(dir.absolutePath());
}

QUrl FileChooserFiles::homeFolder() const { return QUrl::fromLocalFile(QDir::homePath()); }

QString FileChooserFiles::pathOf(const QUrl& folder) const { return localPath(folder); }

QString FileChooserFiles::shownPathOf(const QUrl& file) const { return QFile::decodeName(localPathBytes(file)); }

bool FileChooserFiles::reachedByBytes(const QUrl& file) const { return !isUtf8(localPathBytes(file)); }

QString FileChooserFiles::nameOf(const QUrl& file) const {
  const QByteArray path = localPathBytes(file);
  // Without a "/" lastIndexOf() gives -1, so mid(0) takes the whole path.
  return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

// The cases are tested in a fixed order: control characters, an existing folder, a blank name, a
// "/" with no folder before it, and last a file. Each of the first four returns with its one key;
// text that yields no path returns an empty map.
QVariantMap FileChooserFiles::resolve(const QString& typed, const QUrl& folder, const QString& suffix) const {
  QVariantMap result;
  if (const std::optional<QString> refusal = controlCharacterRefusal(typed)) {
    result.insert(QStringLiteral("refused"), *refusal);
    return result;
  }
  const QByteArray raw = folderBytes(folder);
  // Only a plain name can be joined to a folder's raw bytes. Text with a "/" or a leading "~" may
  // lead elsewhere and is read as an ordinary path.
  if (!typed.isEmpty() && !isUtf8(raw) && !typed.contains(u'/') && !typed.startsWith(u'~'))
    return resolveInRawFolder(typed, raw, suffix);
  QString path = typedPath(typed, localPath(folder));
  if (path.isEmpty()) return result;
  path = QDir::cleanPath(path);
  QFileInfo info(path);
  if (info.isDir()) {
    result.insert(QStringLiteral("folder"), QUrl::fromLocalFile(path));
    return result;
  }
  // Must come before the suffix is added: a name of spaces would otherwise turn into spaces
  // followed by ".pdf" and no longer be blank.
  if (!suffix.isEmpty() && blankFileName(path)) {
    result.insert(QStringLiteral("blank"), true);
    return result;
  }
  if (!suffix.isEmpty() && !path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) {
    path += QLatin1Char('.') + suffix;
    info = QFileInfo(path);
  }
  const bool parentExists = QFileInfo(info.absolutePath()).isDir();
  // "<b>x</b>": not a folder "<b>x<" that is missing, but a name with "/".
  if (!parentExists && typed.contains(u'/')) {
    result.insert(QStringLiteral("refused"), slashInNameRefusal(info.absolutePath()));
    return result;
  }
  // Asked for the path with its suffix, so typing "a" with suffix "pdf" reports on "a.pdf", not on
  // a file named "a".
  insertReplaced(result, QUrl::fromLocalFile(path));
  result.insert(QStringLiteral("url"), QUrl::fromLocalFile(path));
  // Can be false here only for text without a "/", for instance when the folder shown has been
  // deleted meanwhile; the caller has to check it.
  result.insert(QStringLiteral("parentExists"), parentExists);
  return result;
}

QVariantMap FileChooserFiles::saveTarget(const QUrl& chosen, const QUrl& folder) const {
  QVariantMap result;
  const std::optional<QUrl> file = saveUrl(chosen, folder);
  if (!file) return result;
  result.insert(QStringLiteral("file"), *file);
  result.insert(QStringLiteral("path"), QFile::decodeName(localPathBytes(*file)));
  insertReplaced(result, *file);
  // insertReplaced() is shared with resolve(); here the presence of `replaced` already says the
  // same.
  result.remove(QStringLiteral("exists"));
  // The file replaced is the one of that name itself, not another a link of
  // that name leads to (links among the folders above it change nothing).
  struct stat st {};
  // lstat() looks at the name itself. If "a.pdf" is a link to "b.pdf", a save replaces b.pdf, but
  // "a.pdf" is no regular file and the value is false.
  result.insert(QStringLiteral("replacesNamed"), result.contains(QStringLiteral("replacedUrl")) &&
                                                     ::lstat(localPathBytes(*file).constData(), &st) == 0 &&
                                                     S_ISREG(st.st_mode));
  return result;
}

QString FileChooserFiles::replacedFile(const QString& path) const { return app::replacedFile(path).value_or(QString()); }

QString FileChooserFiles::replacedFileAt(const QUrl& file) const { return app::replacedFile(file).value_or(QString()); }

bool FileChooserFiles::folderReadable(const QUrl& folder) const {
  const QByteArray path = folderBytes(folder);
  // Goes further than isFolder(): a folder without read permission passes stat() but fails to open
  // here. O_DIRECTORY makes a path to a file fail too.
  if (path.isEmpty()) return false;
  // Opened as a listing would open it.
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Cut off at 0 before the cast, as -1 would become 18446744073709551615 unsigned.
QString FileChooserFiles::sizeText(qint64 bytes) const { return formatBytes(static_cast<quint64>(std::max<qint64>(0, bytes))); }

namespace {

// What QML gets back from a call is its own to collect unless said otherwise;
// the program's window and items stay the program's.
template <class T>
T* keptByProgram(T* object) {
  if (object) QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
  return object;
}

}  // namespace

QQuickItem* FileChooserFiles::hostItem(QObject* object) const {
  // The walk starts at the parent, so `object` is never its own host, even when it is an item.
  // Items are tested before the contentItem property because Qt Quick controls are items with such
  // a property as well, and there the control itself is wanted.
  for (QObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
    if (auto* item = qobject_cast<QQuickItem*>(o)) return keptByProgram(item);
    if (auto* window = qobject_cast<QQuickWindow*>(o)) return keptByProgram(window->contentItem());
    // A popup: its content.
    if (auto* content = o->property("contentItem").value<QQuickItem*>()) return keptByProgram(content);
  }
  return nullptr;
}

QWindow* FileChooserFiles::windowOf(QObject* object) const {
  QQuickItem* item = hostItem(object);
  // An item that is in no window yet gives null, which keptByProgram() passes on.
  return item ? keptByProgram<QWindow>(item->window()) : nullptr;
}

QString FileChooserFiles::dateText(const QDateTime& time) const {
  // The locale is fixed, so dates read the same whatever the system's language is.
  return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(time, QLocale::ShortFormat);
}

}  // namespace folvane::app
