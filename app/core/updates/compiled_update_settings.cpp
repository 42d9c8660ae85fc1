/*
 * Hands out the update settings fixed at build time.
 */
#include "core/updates/compiled_update_settings.h"

// Set by the build (app/updates.cmake) for this file only.
#ifndef FOLVANE_UPDATE_SERVER
#define FOLVANE_UPDATE_SERVER ""
#endif
#ifndef FOLVANE_UPDATE_KEY
#define FOLVANE_UPDATE_KEY ""
#endif

namespace folvane::app {

CompiledUpdateSettings CompiledUpdateSettings::get() {
  CompiledUpdateSettings settings{QStringLiteral(FOLVANE_UPDATE_SERVER), QStringLiteral(FOLVANE_UPDATE_KEY), {}};
#if defined(FOLVANE_UPDATE_VERSION) && defined(FOLVANE_UPDATE_BUILD)
  // Both macros are needed; without them the version stays empty, which AppUpdates treats as not
  // configured.
  settings.version = AppVersion(QStringLiteral(FOLVANE_UPDATE_VERSION), FOLVANE_UPDATE_BUILD);
#endif
  return settings;
}

}  // namespace folvane::app
