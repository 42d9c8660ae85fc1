#pragma once
// The sign-in's configuration: from the service settings of the build (or
// the test-services file).
#include <QSet>
#include <QString>
#include <QUrl>

#include "core/services/service_settings.h"

namespace folvane::app {

struct AuthConfig {
  QString clientId;
  QString tenant;
  QString apiScope;  // "api://<api id>/Envelopes.Send", empty without an API id
  QSet<QString> allowedTenants;  // empty: every tenant
  QString authority;
  ServiceSettings services;

  static AuthConfig fromSettings(const ServiceSettings& settings);
  static AuthConfig current() { return fromSettings(ServiceSettings::current()); }

  bool configured() const { return !clientId.trimmed().isEmpty() && !apiScope.trimmed().isEmpty(); }
  QUrl authorizeUrl() const { return QUrl(authority + u'/' + tenant + QStringLiteral("/oauth2/v2.0/authorize")); }
  QUrl tokenUrl() const { return QUrl(authority + u'/' + tenant + QStringLiteral("/oauth2/v2.0/token")); }
  QString scope() const { return QStringLiteral("openid profile email offline_access ") + apiScope; }
};

}  // namespace folvane::app
