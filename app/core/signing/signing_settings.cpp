/*
 * Reads, checks and stores the server address, and turns it into a client. `load` returns a stored
 * address as it stands, spaces included, so `api` and `save` trim it again; the token is never
 * written to the settings store here.
 */
#include "core/signing/signing_settings.h"

#include <QUrl>

#include "core/services/service_settings.h"
#include "core/settings/settings_store.h"
#include "core/signing/signing_api.h"

namespace folvane::app {
namespace {

const QString kServerKey = QStringLiteral("kestrow.serverUrl");
const QString kOldTokenKey = QStringLiteral("kestrow.token");

}  // namespace

QString SigningSettings::builtInAddress() { return ServiceSettings::current().signingServer; }

bool SigningSettings::trusted(const QString& address) {
  // StrictMode makes a malformed address invalid, where the tolerant default could repair it and
  // so check something other than what was stored.
  const QUrl uri(address.trimmed(), QUrl::StrictMode);
  try {
    SigningApi::checkBaseUrl(uri);
    return true;
  } catch (const SigningApiException&) {
    return false;
  }
}

SigningSettings SigningSettings::load() {
  if (SettingsStore::read(kOldTokenKey)) SettingsStore::remove(kOldTokenKey);
  const std::optional<QString> stored = SettingsStore::read(kServerKey);
  if (stored && !trusted(*stored)) {
    SettingsStore::remove(kServerKey);
    return {builtInAddress(), QString()};
  }
  return {stored.value_or(builtInAddress()), QString()};
}

std::unique_ptr<SigningApi> SigningSettings::api() const {
  const QUrl base(serverUrl.trimmed(), QUrl::StrictMode);
  // A bare word such as "server" parses as a valid relative URL with only a path, hence the
  // separate host test.
  if (!base.isValid() || base.host().isEmpty()) throw SigningApiException(QStringLiteral("Geen geldig serveradres."));
  return std::make_unique<SigningApi>(base, token.trimmed());
}

bool SigningSettings::save() const { return SettingsStore::write(kServerKey, serverUrl.trimmed()); }

}  // namespace folvane::app
