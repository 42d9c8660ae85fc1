#pragma once
// The account service: signs the user in at the identity platform with the
// authorization-code flow and PKCE through the loopback listener, keeps the
// tokens in memory and the refresh token with the account in the secure
// store, restores them at start-up, hands out access tokens (refreshed
// silently within 120 seconds of expiry, one refresh shared by all callers)
// and signs out. Everything runs on the GUI thread; a generation counter
// drops the results of work that a sign-in or sign-out has overtaken, and
// stored writes run one after another on the write chain.
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/account/account.h"
#include "core/account/auth_config.h"
#include "core/account/cancel_signal.h"
#include "core/account/loopback_transport.h"
#include "core/account/micro_clock.h"
#include "core/account/permission.h"
#include "core/account/secure_token_store.h"

namespace folvane::app {

namespace sign_in_result {
Q_NAMESPACE
enum class SignInResult { ok, cancelled, failed, notConfigured };
Q_ENUM_NS(SignInResult)
}  // namespace sign_in_result
using sign_in_result::SignInResult;

class KestrowAuth : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
  Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
  Q_PROPERTY(QString email READ email NOTIFY changed)

 public:
  static constexpr qint64 kRefreshMargin = 120 * kMicrosPerSecond;

  KestrowAuth(AuthConfig config, SecureTokenStore store, MicroClock clock = systemMicros,
              QObject* parent = nullptr);
  // The process-wide service (configured from the service settings, its
  // record in SecureStore::instance()).
  static KestrowAuth& instance();

  const AuthConfig& config() const { return _config; }
  LoopbackTransport& transport() { return *_transport; }
  const std::optional<Account>& account() const { return _account; }
  MicroClock clock() const { return _clock; }

  bool signedIn() const { return _account.has_value(); }
  bool signingIn() const { return _cancel != nullptr; }
  QString displayName() const { return _account ? _account->displayName() : QString(); }
  QString email() const { return _account ? _account->email : QString(); }
  // The author name comments take from the account: its display name while
  // an account is present, else none (the local profile's name then holds).
  std::optional<QString> authorName() const;

  QFuture<SignInResult> signIn();
  void cancelSignIn();
  QFuture<std::optional<QString>> accessToken();
  QFuture<void> signOut();
  QFuture<void> restore();
  bool can(Permission permission) const;
  Q_INVOKABLE bool can(int permission) const { return can(Permission(permission)); }

  int generation() const { return _generation; }

 signals:
  void changed();

 private:
  QFuture<void> accept(const TokenResponse& response, const std::optional<QJsonObject>& idClaims, int generation);
  QFuture<std::optional<QString>> refresh();
  QFuture<void> forget();
  QFuture<void> persist(std::function<QFuture<void>()> operation);
  QString recordText() const;

  AuthConfig _config;
  SecureTokenStore _store;
  MicroClock _clock;
  LoopbackTransport* _transport;
  std::optional<Account> _account;
  std::optional<QString> _accessToken;
  std::optional<qint64> _expiresAt;
  std::optional<QString> _refreshToken;
  std::optional<QFuture<void>> _restore;
  std::optional<QFuture<std::optional<QString>>> _refreshInFlight;
  int _refreshSerial = 0;
  std::shared_ptr<CancelSignal> _cancel;
  int _generation = 0;
  QFuture<void> _writeChain;
};

}  // namespace folvane::app
