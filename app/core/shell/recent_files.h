#pragma once
// The list of recently opened PDF files, newest first, in the settings store
// under "recent_files_v1". Nothing is kept in memory: every call reads the store.
#include <QList>

#include "core/shell/recent_file.h"

namespace folvane::app {

class RecentFiles {
 public:
  static inline const QString kKey = QStringLiteral("recent_files_v1");
  static constexpr int kMaxEntries = 12;

  // The stored list as it is; a missing or damaged value gives an empty list.
  static QList<RecentFile> load();
  // Puts `file` in front, drops older entries of the same path, keeps 12.
  // Throws UserError when the store refuses the write.
  static QList<RecentFile> add(const RecentFile& file);
  // Drops every entry of `path`. Throws UserError when the store refuses the write.
  static QList<RecentFile> remove(const QString& path);

  // Two entries are the same file when their paths are equal (paths are
  // case-sensitive here).
  static bool same(const QString& a, const QString& b) { return a == b; }
};

}  // namespace folvane::app
