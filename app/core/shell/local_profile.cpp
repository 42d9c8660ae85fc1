/*
 * Keeps one display name for the whole process in a function-local static and mirrors it in
 * SettingsStore. Both load and setName pass through clean, so a blank name is held as absent.
 * suggestion only proposes a name and changes neither.
 */
#include "core/shell/local_profile.h"

#include <pwd.h>
#include <unistd.h>

#include "core/settings/settings_store.h"

namespace folvane::app {
namespace {

std::optional<QString>& current() {
  static std::optional<QString> name;
  return name;
}

QString fromEnvironment(const char* variable) { return qEnvironmentVariable(variable).trimmed(); }

}  // namespace

std::optional<QString> LocalProfile::name() { return current(); }

std::optional<QString> LocalProfile::clean(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  const QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

void LocalProfile::load() {
  // Read before assigning: if the read throws, the held name stays untouched.
  const std::optional<QString> stored = SettingsStore::read(kKey);
  current() = clean(stored);
}

void LocalProfile::setName(const std::optional<QString>& name) {
  current() = clean(name);
  if (current()) {
    SettingsStore::write(kKey, *current());
  } else {
    SettingsStore::remove(kKey);
  }
}

QString LocalProfile::suggestion() {
  for (const char* variable : {"USER", "LOGNAME"}) {
    const QString value = fromEnvironment(variable);
    if (!value.isEmpty()) return value;
  }
  // The entry lies in storage that later calls may overwrite, so its name is copied into a QString
  // at once.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) {
    return QString::fromLocal8Bit(entry->pw_name).trimmed();
  }
  return {};
}

}  // namespace folvane::app
