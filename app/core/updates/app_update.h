#pragma once
// An update offer and the signed manifest it comes from. The update server
// publishes one JSON envelope {"payload", "signature"}: base64 of the inner
// document and base64 of its Ed25519 signature. `verifyManifest` turns the
// manifest's bytes into an offer only when the signature holds under the
// program's key and every field is sound.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

#include "core/updates/app_version.h"

namespace folvane::app {

struct AppUpdate {
  AppVersion version;
  QUrl url;        // the installer, HTTPS only
  QString sha256;  // 64 lower-case hexadecimal digits
  qint64 size = 0; // 1 to 2^31 bytes
  QString notes;   // plain text; empty when the manifest has none
};

// The largest installer an offer may announce.
inline constexpr qint64 kMaxInstallerSize = qint64(1) << 31;

// Returns normally for an absolute HTTPS address with a host, without user
// information and without fragment; else fails with the format error
// "Updates vereisen een HTTPS-adres.".
void requireHttps(const QUrl& address);

// The offer of the manifest `bytes` for `platform` (a member of the inner
// document's "platforms"), or none when the manifest has no release for it.
// `key` is the 44-character base64 text of the Ed25519 public key. Fails with
// an UpdateError: the format texts of the manifest's rules, or the decoder's
// text for bytes that are not UTF-8 JSON, base64 or members of the right type.
std::optional<AppUpdate> verifyManifest(const QByteArray& bytes, const QString& key, const QString& platform);

}  // namespace folvane::app
