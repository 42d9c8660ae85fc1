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
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderEntries::reload);
}

void FolderEntries::setFolder(const QUrl& folder) {
  if (folder == folder_) return;
  folder_ = folder;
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
      if (!e.folder && !matches(e.name)) continue;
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
    return order != 0 ? order < 0 : a.url.toEncoded() < b.url.toEncoded();
  });

  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  if (dir && isUtf8(path)) watcher_.addPath(QString::fromUtf8(path));

  const int before = count();
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
  if (count() != before) emit countChanged();
}

QVariant FolderEntries::get(int row, const QString& role) const {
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
