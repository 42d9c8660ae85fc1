#include "core/settings/settings_store.h"

#include <QDir>
#include <QStandardPaths>

namespace folvane::app {
namespace {

QString& testFolder() {
  static QString folder;
  return folder;
}

// Whether the change reached the file. A file with a line that does not
// parse reports a format error even though the rewrite went through, and then
// hides a failed write behind that error: read the file again to know.
template <typename Check>
bool flushed(QSettings& settings, Check reached) {
  settings.sync();
  if (settings.status() == QSettings::NoError) return true;
  if (settings.status() != QSettings::FormatError) return false;
  QSettings again(settings.fileName(), QSettings::IniFormat);
  return reached(again);
}

}  // namespace

QString SettingsStore::folder() {
  if (!testFolder().isEmpty()) return testFolder();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SettingsStore::filePath() { return QDir(folder()).filePath(QStringLiteral("settings.ini")); }

void SettingsStore::setFolderForTesting(const QString& folder) { testFolder() = folder; }

std::unique_ptr<QSettings> SettingsStore::open() {
  QDir().mkpath(folder());
  return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

std::optional<QString> SettingsStore::read(const QString& key) {
  const auto settings = open();
  const QVariant value = settings->value(key);
  if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

bool SettingsStore::write(const QString& key, const QString& value) {
  const auto settings = open();
  settings->setValue(key, value);
  return flushed(*settings, [&](QSettings& again) { return again.value(key) == QVariant(value); });
}

bool SettingsStore::remove(const QString& key) {
  const auto settings = open();
  settings->remove(key);
  return flushed(*settings, [&](QSettings& again) { return !again.contains(key); });
}

}  // namespace folvane::app
