/*
 * Keeps the recent files as one JSON array in the settings store. Each change loads the array,
 * edits the list and writes it back whole, so elements that do not qualify on load are gone from
 * the store after the next add or remove.
 */
#include "core/shell/recent_files.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/async/user_error.h"
#include "core/settings/settings_store.h"
#include "core/shell/json_number_tokens.h"

namespace folvane::app {
namespace {

// With read-only settings a failed write passes silently, and the list that add or remove returns
// then holds a change the store lacks.
void store(const QList<RecentFile>& files) {
  QByteArray text = "[";
  for (qsizetype i = 0; i < files.size(); ++i) {
    if (i > 0) text += ',';
    text += files[i].toJson();
  }
  text += ']';
  // A settings file the user made read-only is no failure of the open or
  // save that adds to the list; the store says once that it is not kept.
  if (!SettingsStore::write(RecentFiles::kKey, QString::fromUtf8(text)) && !SettingsStore::readOnly()) {
    throw UserError(QStringLiteral("Recente bestanden konden niet worden bewaard."));
  }
}

void dropPath(QList<RecentFile>& files, const QString& path) {
  files.removeIf([&](const RecentFile& f) { return RecentFiles::same(f.path, path); });
}

}  // namespace

QList<RecentFile> RecentFiles::load() {
  const std::optional<QString> text = SettingsStore::read(kKey);
  if (!text) return {};
  const QByteArray raw = text->toUtf8();
  const QJsonDocument document = QJsonDocument::fromJson(raw);
  if (!document.isArray()) return {};
  const QJsonArray elements = document.array();
  // Paired with the elements by index; value(i) gives an empty token if this list is shorter.
  const QList<QByteArray> pageCounts = memberTokens(raw, "pageCount");
  const QDateTime now = QDateTime::currentDateTime();
  QList<RecentFile> files;
  for (qsizetype i = 0; i < elements.size(); ++i) {
    if (auto file = RecentFile::fromJson(elements[i], pageCounts.value(i), now)) files.append(std::move(*file));
  }
  return files;
}

QList<RecentFile> RecentFiles::add(const RecentFile& file) {
  QList<RecentFile> files = load();
  // Dropping before prepending moves a reopened file to the front instead of listing it twice.
  // With 12 other files stored, the prepend makes 13 and the last one is cut.
  dropPath(files, file.path);
  files.prepend(file);
  if (files.size() > kMaxEntries) files.resize(kMaxEntries);
  store(files);
  return files;
}

QList<RecentFile> RecentFiles::remove(const QString& path) {
  QList<RecentFile> files = load();
  dropPath(files, path);
  store(files);
  return files;
}

}  // namespace folvane::app
