#include "core/settings/settings_store.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include "core/settings/private_folder.h"
#include "core/settings/set_aside_notices.h"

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

// Says once for each settings file that it cannot be written.
void sayReadOnly(const QString& path) {
  static QMutex mutex;
  static QSet<QString> told;
  {
    QMutexLocker lock(&mutex);
    if (told.contains(path)) return;
    told.insert(path);
  }
  SetAsideNotices::instance().add(
      QStringLiteral("De instellingen kunnen niet worden opgeslagen: %1 is alleen-lezen.").arg(path));
}

// Whether a change may not be written: the user made the file read-only
// (the program does not rewrite it, and says so once).
bool refusedAsReadOnly() {
  if (!SettingsStore::readOnly()) return false;
  sayReadOnly(SettingsStore::filePath());
  return true;
}

}  // namespace

QString SettingsStore::folder() {
  if (!testFolder().isEmpty()) return testFolder();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SettingsStore::filePath() { return QDir(folder()).filePath(QStringLiteral("settings.ini")); }

void SettingsStore::setFolderForTesting(const QString& folder) { testFolder() = folder; }

void SettingsStore::makePrivate() {
  const QString own = folder();
  private_folder::make(own);
  // The user's folder sits in one of the organisation's (…/Folvane/Folvane):
  // whoever may write that one may swap this one.
  if (testFolder().isEmpty()) {
    const QFileInfo above(QFileInfo(own).absolutePath());
    if (above.fileName() == QCoreApplication::organizationName()) private_folder::narrow(above.filePath());
  }
  // The file QSettings opens (and would follow) is the program's own.
  private_folder::setAsideForeign(own, {QFileInfo(filePath()).fileName()});
  private_folder::keepFile(filePath());
}

std::unique_ptr<QSettings> SettingsStore::open() {
  makePrivate();
  return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

bool SettingsStore::readOnly() {
  struct stat st {};
  return ::stat(QFile::encodeName(filePath()).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & S_IWUSR) == 0;
}

std::optional<QString> SettingsStore::read(const QString& key) {
  const auto settings = open();
  const QVariant value = settings->value(key);
  if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

bool SettingsStore::write(const QString& key, const QString& value) {
  const auto settings = open();
  if (settings->value(key) == QVariant(value)) return true;
  if (refusedAsReadOnly()) return false;
  settings->setValue(key, value);
  return flushed(*settings, [&](QSettings& again) { return again.value(key) == QVariant(value); });
}

bool SettingsStore::remove(const QString& key) {
  const auto settings = open();
  if (!settings->contains(key)) return true;
  if (refusedAsReadOnly()) return false;
  settings->remove(key);
  return flushed(*settings, [&](QSettings& again) { return !again.contains(key); });
}

}  // namespace folvane::app
