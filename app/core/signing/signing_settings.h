#pragma once
// The signing server's address setting. The address is pinned: a stored
// address counts only when it is the built-in one (same scheme, host, port
// and path); anything else is removed from the settings.
#include <QString>
#include <memory>

namespace folvane::app {

class SigningApi;

struct SigningSettings {
  QString serverUrl;
  QString token;

  // Removes an older stored token and an untrusted address; the token of
  // the result is always empty.
  static SigningSettings load();
  static bool trusted(const QString& address);
  bool hasServer() const { return !serverUrl.trimmed().isEmpty(); }
  SigningSettings withToken(const QString& newToken) const { return {serverUrl, newToken}; }
  // A client for the trimmed address and token; fails with a
  // SigningApiException when the address does not parse or is not trusted.
  std::unique_ptr<SigningApi> api() const;
  // Stores the trimmed address; false when the store refused.
  bool save() const;

  // The built-in address of the signing server: the build's setting (empty
  // when the build has none) or the test services' "signingServer".
  static QString builtInAddress();
};

}  // namespace folvane::app
