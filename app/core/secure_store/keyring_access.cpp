// libsecret (and with it GLib) comes before any Qt header: Qt's "signals"
// keyword would clash with GLib's declarations.
#include <libsecret/secret.h>

#include "core/secure_store/keyring_access.h"

namespace folvane::app {
namespace {

const SecretSchema* schema() {
  // Built once and kept for the life of the process, since a pointer to it is handed out. The
  // zeroed rest of the attributes array ends the list for libsecret.
  static const SecretSchema kSchema = [] {
    SecretSchema schema{};
    schema.name = "nl.folvane.SecureStore";
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
  }();
  return &kSchema;
}

// Takes over the error and frees it, so the caller must not use it afterwards. A null error gives
// a general text, for a call that failed without saying why.
QString takeError(GError* error) {
  if (!error) return QStringLiteral("onbekende fout");
  QString text = QString::fromUtf8(error->message);
  g_error_free(error);
  return text;
}

// Uses libsecret's blocking calls, so the calling thread waits for the keyring. The key travels as
// base64 because libsecret passwords are zero-terminated text, and raw key bytes may contain a
// zero.
class SecretServiceKeyring final : public KeyringAccess {
 public:
  Lookup lookup(const QString& folder) override {
    GError* error = nullptr;
    const QByteArray folderUtf8 = folder.toUtf8();
    // The last nullptr ends the attribute list. A null secret without an error means that nothing
    // is stored for the folder.
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "folder", folderUtf8.constData(), nullptr);
    if (error) return {Status::unavailable, {}, takeError(error)};
    if (!secret) return {Status::absent, {}, {}};
    QByteArray key = QByteArray::fromBase64(QByteArray(secret));
    secret_password_free(secret);
    // A damaged entry is reported as unavailable, not absent, so it is not mistaken for a folder
    // without a key. store does not check the length, so its caller must pass 32 bytes for the key
    // to be readable later.
    if (key.size() != 32) return {Status::unavailable, {}, QStringLiteral("sleutel in de sleutelbos is ongeldig")};
    return {Status::found, key, {}};
  }

  bool store(const QString& folder, const QByteArray& key, QString* errorText) override {
    GError* error = nullptr;
    const QByteArray folderUtf8 = folder.toUtf8();
    const QByteArray label = QByteArrayLiteral("Folvane beveiligde opslag (") + folderUtf8 + ')';
    const QByteArray secret = key.toBase64();
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       secret.constData(), nullptr, &error, "folder",
                                                       folderUtf8.constData(), nullptr);
    if (stored && !error) return true;
    if (errorText) *errorText = takeError(error);
    return false;
  }
};

// Answers unavailable rather than absent, since there is no keyring in which a key could be
// missing.
class NoKeyring final : public KeyringAccess {
 public:
  Lookup lookup(const QString&) override { return {Status::unavailable, {}, QStringLiteral("geen sleutelbos")}; }
  bool store(const QString&, const QByteArray&, QString* error) override {
    if (error) *error = QStringLiteral("geen sleutelbos");
    return false;
  }
};

}  // namespace

std::shared_ptr<KeyringAccess> KeyringAccess::secretService() { return std::make_shared<SecretServiceKeyring>(); }
std::shared_ptr<KeyringAccess> KeyringAccess::none() { return std::make_shared<NoKeyring>(); }

}  // namespace folvane::app
