// The entries of one folder as the program's file chooser lists them: its
// folders first, then the files that match the name filters, by name with
// case set aside, hidden ones left out. Names are read as the bytes the file
// system holds, so a name that is not valid UTF-8 is listed too (shown with
// a replacement character) and its `fileUrl` still reaches that file. The
// list follows the folder as files come and go and as they are written (a
// file copied in shows its size once the copy has written it).
#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

namespace folvane::app {

class FolderEntries : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
  Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { FileName = Qt::UserRole + 1, FileUrl, FileIsDir, FileSize, FileModified };

  explicit FolderEntries(QObject* parent = nullptr);

  QUrl folder() const { return folder_; }
  void setFolder(const QUrl& folder);
  QStringList nameFilters() const { return nameFilters_; }
  void setNameFilters(const QStringList& filters);
  int count() const { return static_cast<int>(entries_.size()); }

  // A role's value by its name ("fileName", "fileUrl", …) for `row`.
  Q_INVOKABLE QVariant get(int row, const QString& role) const;
  Q_INVOKABLE bool isFolder(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void folderChanged();
  void nameFiltersChanged();
  void countChanged();

 private:
  struct Entry {
    QString name;
    QUrl url;
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
  };
  void reload();
  // Watches the folder and its files (for their sizes and times).
  void watch(const QByteArray& path, bool listed);
  bool matches(const QString& name) const;

  QUrl folder_;
  QStringList nameFilters_;
  QList<Entry> entries_;
  QFileSystemWatcher watcher_;
  // A burst of changes (a file being written) reads the folder once.
  QTimer changes_;
};

}  // namespace folvane::app
