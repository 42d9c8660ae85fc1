#pragma once
// The per-user settings store: one INI file of string values under the
// user's application data folder, written out on every change, unless the
// user made it read-only.
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

namespace folvane::app {

class SettingsStore {
 public:
  // The folder that holds the file: the per-user application data folder,
  // or the folder a test chose.
  static QString folder();
  static QString filePath();
  // Tests keep their settings in a folder of their own; an empty text goes
  // back to the user's folder.
  static void setFolderForTesting(const QString& folder);

  // Makes the folder and the file, or narrows them, for the user alone
  // (private_folder); every use of the store does so first.
  static void makePrivate();
  static std::unique_ptr<QSettings> open();
  // The text under `key`; absent when there is none or it is not a text.
  static std::optional<QString> read(const QString& key);
  // Whether the user made the settings file read-only: it is read, never
  // rewritten, and the first change refused says so once (SetAsideNotices).
  static bool readOnly();
  // Stores `value` under `key` and writes the file (nothing is written when
  // it holds that value already); false when the store refused (a read-only
  // file, an unwritable folder or file).
  static bool write(const QString& key, const QString& value);
  static bool remove(const QString& key);
};

}  // namespace folvane::app
