/*
 * Lists a folder as a Qt list model that follows changes on disk. A new folder or filter, or a
 * watcher signal passed through a short timer, leads to reload(), which reads the directory,
 * filters and sorts it and compares the result with the rows held. Equal rows are updated in place
 * and others replace the model's contents. Either way watch() runs last, because it takes the
 * files to watch from entries_.
 */
#include "core/files/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "core/files/raw_file_names.h"

namespace folvane::app {

FolderEntries::FolderEntries(QObject* parent) : QAbstractListModel(parent) {
  changes_.setSingleShot(true);
  changes_.setInterval(100);
  connect(&changes_, &QTimer::timeout, this, &FolderEntries::reload);
  // Each signal starts the 100 ms anew, so a burst of changes gives one reload once it has been
  // quiet that long.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &changes_, qOverload<>(&QTimer::start));
  connect(&watcher_, &QFileSystemWatcher::fileChanged, &changes_, qOverload<>(&QTimer::start));
}

void FolderEntries::setFolder(const QUrl& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  // Reloaded before the signal, so its receivers already find the new rows.
  reload();
  emit folderChanged();
}

void FolderEntries::setNameFilters(const QStringList& filters) {
  if (filters == nameFilters_) return;
  nameFilters_ = filters;
  reload();
  emit nameFiltersChanged();
}

bool FolderEntries::matches(const QString& name) const {
  if (nameFilters_.isEmpty()) return true;
  return std::any_of(nameFilters_.begin(), nameFilters_.end(), [&name](const QString& pattern) {
    const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
    // The expression is anchored by Qt, so "*.pdf" matches "a.PDF" but not "a.pdf.bak".
    return wildcard.match(name).hasMatch();
  });
}

void FolderEntries::reload() {
  const QByteArray path = localPathBytes(folder_);
  QList<Entry> entries;
  DIR* dir = path.isEmpty() ? nullptr : ::opendir(path.constData());
  if (dir) {
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      // Hidden entries, "." and ".." among them, are not listed.
      if (name.startsWith('.')) continue;
      struct stat st {};
      // A link counts as what it leads to; one that leads nowhere is left out.
      if (::fstatat(fd, entry->d_name, &st, 0) != 0) continue;
      Entry e;
      e.name = QFile::decodeName(name);
      e.folder = S_ISDIR(st.st_mode);
      // Filters apply to files only; folders stay listed so that the user can still walk through
      // them.
      if (!e.folder && !matches(e.name)) continue;
      // Built from the bytes, not from e.name, which may have lost some in decoding.
      e.url = fileUrlOfBytes(path.endsWith('/') ? path + name : path + '/' + name);
      e.size = st.st_size;
      e.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
      entries.append(e);
    }
    ::closedir(dir);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const int order = a.name.compare(b.name, Qt::CaseInsensitive);
    // "A.pdf" and "a.pdf" compare equal by name. The address settles their order, which readdir()
    // does not guarantee, so an unchanged folder sorts the same on every read.
    return order != 0 ? order < 0 : a.url.toEncoded() < b.url.toEncoded();
  });

  // Only compared with null; the directory itself is closed by now. A folder that could not be
  // opened shows no rows and is not watched.
  const bool listed = dir != nullptr;

  // The same entries: only their sizes and times change, and the rows (the
  // one chosen among them) stay.
  const bool same = entries.size() == entries_.size() &&
                    std::equal(entries.begin(), entries.end(), entries_.begin(), [](const Entry& a, const Entry& b) {
                      return a.url == b.url && a.folder == b.folder && a.name == b.name;
                    });
  if (same) {
    for (qsizetype row = 0; row < entries.size(); ++row) {
      Entry& e = entries_[row];
      // Rows that did not change send no signal, which spares the view needless updates.
      if (e.size == entries[row].size && e.modified == entries[row].modified) continue;
      e.size = entries[row].size;
      e.modified = entries[row].modified;
      emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), {FileSize, FileModified});
    }
    // Needed even with the same rows: QFileSystemWatcher drops a file that was removed or
    // replaced, so its path has to be added again.
    watch(path, listed);
    return;
  }
  const int before = count();
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
  watch(path, listed);
  if (count() != before) emit countChanged();
}

void FolderEntries::watch(const QByteArray& path, bool listed) {
  const QStringList watched = watcher_.directories() + watcher_.files();
  // Qt warns when removePaths() is given an empty list, hence the test.
  if (!watched.isEmpty()) watcher_.removePaths(watched);
  // A folder whose path is no UTF-8 is read again only when it is opened.
  if (!listed || !isUtf8(path)) return;
  QStringList paths{QString::fromUtf8(path)};
  for (const Entry& e : entries_) {
    // Files are watched one by one because a write that changes only a file's contents does not
    // count as a change of its folder.
    if (!e.folder && e.url.isLocalFile()) paths << e.url.toLocalFile();
  }
  watcher_.addPaths(paths);
}

QVariant FolderEntries::get(int row, const QString& role) const {
  // An unknown role name becomes -1 and a row out of range an invalid index; data() answers both
  // with an empty value.
  return data(index(row), roleNames().key(role.toUtf8(), -1));
}

bool FolderEntries::isFolder(int row) const { return row >= 0 && row < count() && entries_[row].folder; }

int FolderEntries::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant FolderEntries::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Entry& e = entries_[index.row()];
  switch (role) {
    case FileName:
      return e.name;
    case FileUrl:
      return e.url;
    case FileIsDir:
      return e.folder;
    case FileSize:
      return e.size;
    case FileModified:
      return e.modified;
    default:
      return {};
  }
}

QHash<int, QByteArray> FolderEntries::roleNames() const {
  return {{FileName, "fileName"},
          {FileUrl, "fileUrl"},
          {FileIsDir, "fileIsDir"},
          {FileSize, "fileSize"},
          {FileModified, "fileModified"}};
}

}  // namespace folvane::app
