#include "core/files/save_target.h"

#include <limits.h>
#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/files/file_chooser.h"

namespace folvane::app {

std::optional<QString> savePath(const QUrl& chosen, const QUrl& folder) {
  const QString folderPath = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
  QString path;
  if (chosen.isLocalFile()) {
    path = chosen.toLocalFile();
  } else if (chosen.scheme().isEmpty() && !chosen.isEmpty()) {
    path = typedPath(chosen.toString(), folderPath);
  } else {
    return std::nullopt;
  }
  if (path.isEmpty() || path.endsWith(u'/')) return std::nullopt;
  path = QDir::cleanPath(path);
  if (QFileInfo(path).fileName().isEmpty() || blankFileName(path)) return std::nullopt;
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
  return path;
}

bool blankFileName(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name.chop(4);
  return name.trimmed().isEmpty();
}

std::optional<QString> replacedFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(QFile::encodeName(path).constData(), resolved) == nullptr) return std::nullopt;
  return QFile::decodeName(resolved);
}

}  // namespace folvane::app
