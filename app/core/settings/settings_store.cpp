#include "core/settings/settings_store.h"

#include <QDir>
#include <QStandardPaths>

namespace folvane::app {
namespace {

QString& testFolder() {
  static QString folder;
  return folder;
}

bool flushed(QSettings& settings) {
  settings.sync();
  return settings.status() == QSettings::NoError;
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
  return flushed(*settings);
}

bool SettingsStore::remove(const QString& key) {
  const auto settings = open();
  settings->remove(key);
  return flushed(*settings);
}

}  // namespace folvane::app
