/*
 * Settles where a save goes and which file it would replace. savePath() and saveUrl() turn the
 * chooser's answer into a path ending in ".pdf" or refuse it; the replacedFile functions then ask
 * the file system, through realpath, what is there now.
 */
#include "core/files/save_target.h"

#include <limits.h>
#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/files/file_chooser.h"
#include "core/files/raw_file_names.h"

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
  // Must come before cleanPath(), which drops a final "/": "/a/b/" would become the file "/a/b".
  if (path.isEmpty() || path.endsWith(u'/')) return std::nullopt;
  path = QDir::cleanPath(path);
  if (QFileInfo(path).fileName().isEmpty() || blankFileName(path)) return std::nullopt;
  // "x.PDF" stays as it is, "x.txt" becomes "x.txt.pdf".
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
  return path;
}

std::optional<QUrl> saveUrl(const QUrl& chosen, const QUrl& folder) {
  const QByteArray bytes = localPathBytes(chosen);
  // Empty bytes mean no local URL, such as a typed name, which savePath() reads in `folder`.
  if (bytes.isEmpty() || isUtf8(bytes)) {
    const std::optional<QString> path = savePath(chosen, folder);
    return path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt;
  }
  // Serves for the tests only, since its replacement characters name another file; the result is
  // built from `bytes`.
  const QString shown = QFile::decodeName(bytes);
  if (bytes.endsWith('/') || blankFileName(shown)) return std::nullopt;
  return fileUrlOfBytes(shown.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? bytes : bytes + ".pdf");
}

bool blankFileName(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  // The ending goes first, so that "   .pdf" leaves spaces for trimmed() to take off.
  if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name.chop(4);
  return name.trimmed().isEmpty();
}

namespace {

std::optional<QByteArray> realBytes(const QByteArray& path) {
  if (path.isEmpty()) return std::nullopt;
  char resolved[PATH_MAX];
  // realpath fails for a missing file as well as for a folder that may not be searched; both give
  // nothing.
  if (::realpath(path.constData(), resolved) == nullptr) return std::nullopt;
  return QByteArray(resolved);
}

std::optional<QString> realFile(const QByteArray& path) {
  const std::optional<QByteArray> bytes = realBytes(path);
  return bytes ? std::optional<QString>(QFile::decodeName(*bytes)) : std::nullopt;
}

}  // namespace

std::optional<QString> replacedFile(const QString& path) { return realFile(QFile::encodeName(path)); }

std::optional<QString> replacedFile(const QUrl& file) { return realFile(localPathBytes(file)); }

std::optional<QUrl> replacedFileUrl(const QUrl& file) {
  const std::optional<QByteArray> bytes = realBytes(localPathBytes(file));
  return bytes ? std::optional<QUrl>(fileUrlOfBytes(*bytes)) : std::nullopt;
}

}  // namespace folvane::app
