/*
 * Serves a snapshot of the stored recent files to the view. Both reload and remove end in show,
 * which swaps the whole list inside a model reset and takes a new reference time, so texts such as
 * "5 min geleden" are as old as the last successful call.
 */
#include "core/shell/recent_list_model.h"

#include "core/async/user_error.h"
#include "core/files/local_file.h"
#include "core/shell/recent_files.h"
#include "core/shell/recent_texts.h"

namespace folvane::app {

RecentListModel::RecentListModel(QObject* parent) : QAbstractListModel(parent) {}

// The list is flat: a valid parent is a row, and rows have no children.
int RecentListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant RecentListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _files.size()) return {};
  const RecentFile& file = _files[index.row()];
  switch (role) {
    case PathRole: return file.path;
    case NameRole: return file.name;
    case FolderRole: return folderOf(LocalFile::shownOfStored(file.path));
    case WhenRole: return openedAtText(file.openedAt, _now);
    case PagesRole: return pageCountText(file.pageCount);
    default: return {};
  }
}

QHash<int, QByteArray> RecentListModel::roleNames() const {
  return {{PathRole, "path"}, {NameRole, "name"}, {FolderRole, "folder"}, {WhenRole, "when"}, {PagesRole, "pages"}};
}

void RecentListModel::reload() { show(RecentFiles::load()); }

void RecentListModel::remove(const QString& path) {
  try {
    // A refused write throws before show runs, so the rows stay as they were.
    show(RecentFiles::remove(path));
  } catch (const UserError& e) {
    emit removeFailed(e.text());
  }
}

void RecentListModel::show(QList<RecentFile> files) {
  beginResetModel();
  _files = std::move(files);
  _now = QDateTime::currentDateTime();
  endResetModel();
  emit countChanged();
}

}  // namespace folvane::app
