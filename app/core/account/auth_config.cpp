/*
 * Derives the sign-in configuration from the service settings; without an API id the scope stays
 * empty, which makes configured() false.
 */
#include "core/account/auth_config.h"

namespace folvane::app {

AuthConfig AuthConfig::fromSettings(const ServiceSettings& settings) {
  AuthConfig config;
  config.clientId = settings.clientId;
  config.tenant = settings.tenant;
  const QString api = settings.apiId.trimmed();
  config.apiScope = api.isEmpty() ? QString() : QStringLiteral("api://") + api + QStringLiteral("/Envelopes.Send");
  // authorizeUrl and tokenUrl add their own slash, so trailing ones are removed here.
  QString authority = settings.authority.trimmed();
  while (authority.endsWith(u'/')) authority.chop(1);
  config.authority = authority;
  config.services = settings;
  return config;
}

}  // namespace folvane::app
