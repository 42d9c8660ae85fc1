#pragma once
// Points the settings store at a fresh temporary folder for one test.
#include <QTemporaryDir>

#include "support/qt_app.h"

#include "core/settings/settings_store.h"

namespace folvane::app::test {

class SettingsSandbox {
 public:
  SettingsSandbox() { SettingsStore::setFolderForTesting(_dir.path()); }
  ~SettingsSandbox() { SettingsStore::setFolderForTesting({}); }
  QString path() const { return _dir.path(); }

 private:
  QTemporaryDir _dir;
};

}  // namespace folvane::app::test
