#pragma once
// What the build says about updates: the update server's HTTPS origin, the
// Ed25519 public key that signs its manifests, and the version this build
// carries. A build given neither server nor key carries no version and is not
// set up for updates. None of it is read from the environment.
#include <QString>
#include <optional>

#include "core/updates/app_version.h"

namespace folvane::app {

struct CompiledUpdateSettings {
  QString server;  // e.g. "https://updates.example.org"; empty when not set
  QString key;     // 44 base64 characters; empty when not set
  std::optional<AppVersion> version;

  static CompiledUpdateSettings get();
};

}  // namespace folvane::app
