#pragma once
// The recent files as the home screen shows them, one row per file.
#include <QAbstractListModel>
#include <QDateTime>

#include "core/shell/recent_file.h"

namespace folvane::app {

class RecentListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { PathRole = Qt::UserRole + 1, NameRole, FolderRole, WhenRole, PagesRole };

  explicit RecentListModel(QObject* parent = nullptr);
  int count() const { return static_cast<int>(_files.size()); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Reads the list from the store.
  Q_INVOKABLE void reload();
  // Drops the entry from the store and shows what is left; a store that
  // refuses the write gives removeFailed.
  Q_INVOKABLE void remove(const QString& path);

 signals:
  void countChanged();
  void removeFailed(const QString& message);

 private:
  void show(QList<RecentFile> files);

  QList<RecentFile> _files;
  QDateTime _now;  // the time the texts are relative to
};

}  // namespace folvane::app
