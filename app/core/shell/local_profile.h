#pragma once
// The local display name, used as comment author when nobody is signed in;
// stored under "profile.name".
#include <QString>
#include <optional>

namespace folvane::app {

class LocalProfile {
 public:
  static inline const QString kKey = QStringLiteral("profile.name");

  // The current name: trimmed, never empty, or absent.
  static std::optional<QString> name();
  // Reads the stored name; a failing store leaves the name as it was.
  static void load();
  // Sets the name at once, then stores it (removes the key for no name).
  // Failures of the store are ignored.
  static void setName(const std::optional<QString>& name);
  // The system's user name: USER, else LOGNAME, else the password database;
  // trimmed, "" when none is known.
  static QString suggestion();

  // Trimmed; an empty result is absent.
  static std::optional<QString> clean(const std::optional<QString>& name);
};

}  // namespace folvane::app
