/*
 * Moves the account between signed out, signing in and signed in, as chains of futures. signIn
 * sends the browser out, checks the answer and exchanges the code; refresh trades the refresh
 * token for new ones. Both hand their response to accept, which fills the state in memory and then
 * queues the store write. restore loads the stored record and asks for an access token; forget
 * empties memory and store. Each chain captures the generation at its start and compares it again
 * after waiting, so a new asynchronous step needs that check too.
 */
#include "core/account/kestrow_auth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include "core/account/auth_exception.h"
#include "core/account/auth_texts.h"
#include "core/async/failure_text.h"
#include "core/async/shared_promise.h"
#include "core/async/when_finished.h"

namespace folvane::app {
namespace {

// 604800 seconds is 7 times 86400. It limits how long role permissions hold after tokens were last
// accepted.
constexpr qint64 kSevenDays = qint64(604800) * kMicrosPerSecond;

// Gives early exits an already finished future, so callers handle them like a real asynchronous
// result.
template <typename T>
QFuture<T> readyFuture(T value) {
  SharedPromise<T> promise;
  promise.resolve(std::move(value));
  return promise.future();
}

QFuture<void> readyVoid() {
  SharedPromise<void> promise;
  promise.resolve();
  return promise.future();
}

// A claim that is there (not null), as text.
std::optional<QString> claimText(const std::optional<QJsonObject>& claims, const QString& key) {
  if (!claims) return std::nullopt;
  const QJsonValue value = claims->value(key);
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  if (value.isString()) return value.toString();
  // A number such as 42 becomes "42". A type without a text form becomes an empty string, which
  // still counts as a claim that is there.
  return value.toVariant().toString();
}

// An exception_ptr shows its type only when rethrown. A subclass of E matches too, and `out` then
// receives just its E part.
template <typename E>
bool holds(const std::exception_ptr& failure, E* out = nullptr) {
  try {
    std::rethrow_exception(failure);
  } catch (const E& e) {
    if (out) *out = e;
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

KestrowAuth::KestrowAuth(AuthConfig config, SecureTokenStore store, MicroClock clock, QObject* parent)
    : QObject(parent),
      _config(std::move(config)),
      _store(store),
      _clock(std::move(clock)),
      _transport(new LoopbackTransport(this)),
      _writeChain(readyVoid()) {
  // The transport gets the same clock that accessToken compares the expiry with.
  _transport->setClock(_clock);
  _transport->setServices(_config.services);
}

KestrowAuth& KestrowAuth::instance() {
  // The object is created on first use and never deleted, so its destructor does not run while the
  // process shuts down.
  static KestrowAuth* auth = new KestrowAuth(AuthConfig::current(), SecureTokenStore(SecureStore::instance()));
  return *auth;
}

std::optional<QString> KestrowAuth::authorName() const {
  if (!_account) return std::nullopt;
  return _account->displayName();
}

// An open permission needs no account. Any other needs an account, its role if it has one, and a
// verification less than seven days old; at exactly seven days it is refused. accept renews that
// moment at each sign-in and refresh.
bool KestrowAuth::can(Permission permission) const {
  if (permissionOpen(permission)) return true;
  if (!_account) return false;
  const auto role = permissionRole(permission);
  if (role && !_account->roles.contains(*role)) return false;
  return _clock() - _account->verifiedAt < kSevenDays;
}

QFuture<SignInResult> KestrowAuth::signIn() {
  if (!_config.configured()) return readyFuture(SignInResult::notConfigured);
  // A second call during a sign-in ends at once as cancelled and leaves the running one alone.
  if (_cancel) return readyFuture(SignInResult::cancelled);
  auto cancel = std::make_shared<CancelSignal>();
  _cancel = cancel;
  // Raising the generation makes a refresh or store read that is still under way drop its result.
  const int g = ++_generation;
  emit changed();

  SharedPromise<SignInResult> promise;
  // _cancel is cleared and changed() sent before the promise settles, so signingIn() is already
  // false when the caller learns the result.
  const auto done = [this, cancel, promise](const std::function<void()>& settle) {
    if (_cancel == cancel) _cancel.reset();
    emit changed();
    settle();
  };
  // An AuthException passes through unchanged, even after a cancel, because its text is already
  // meant for the user. Any other failure counts as cancelled once the signal has fired, and
  // otherwise gets the Dutch prefix.
  const auto fail = [done, cancel, promise](const std::exception_ptr& failure) {
    AuthException auth(QString{});
    if (holds<AuthException>(failure, &auth)) return done([&] { promise.fail(failure); });
    if (cancel->hasFired()) return done([&] { promise.resolve(SignInResult::cancelled); });
    const QString text = QStringLiteral("Aanmelden mislukt: ") + failureText(failure);
    done([&] { promise.fail(AuthException(text)); });
  };

  QString verifier, state, nonce;
  try {
    // 48 bytes give a verifier of 64 characters, within the 43 to 128 that PKCE allows.
    // randomUrlText may throw; the catch sends that through fail, so _cancel does not stay set and
    // block later sign-ins.
    verifier = randomUrlText(48);
    state = randomUrlText(24);
    nonce = randomUrlText(24);
  } catch (...) {
    fail(std::current_exception());
    return promise.future();
  }
  QUrl address = _config.authorizeUrl();
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("client_id"), _config.clientId);
  query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
  query.addQueryItem(QStringLiteral("response_mode"), QStringLiteral("query"));
  query.addQueryItem(QStringLiteral("scope"), _config.scope());
  query.addQueryItem(QStringLiteral("state"), state);
  query.addQueryItem(QStringLiteral("nonce"), nonce);
  // Only the hash travels through the browser; the verifier itself is held back for the token
  // request.
  query.addQueryItem(QStringLiteral("code_challenge"), pkceChallenge(verifier));
  query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
  query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("select_account"));
  address.setQuery(query);

  whenFinished(_transport->authorize(address, cancel), this,
               [this, g, cancel, promise, done, fail, verifier, state, nonce](const QFuture<AuthorizeResult>& f) {
    if (const auto failure = failureOf(f)) return fail(failure);
    const AuthorizeResult answer = f.result();
    if (cancel->hasFired()) return done([&] { promise.resolve(SignInResult::cancelled); });
    const auto& p = answer.parameters;
    // The state is compared before the error or code is looked at, so an answer to another request
    // cannot decide this one's outcome.
    if (p.value(QStringLiteral("state")) != state || !p.contains(QStringLiteral("state"))) {
      return fail(std::make_exception_ptr(
          AuthException(QStringLiteral("Aanmelden mislukt: het antwoord hoort niet bij deze aanvraag."))));
    }
    if (p.contains(QStringLiteral("error"))) {
      const QString error = p.value(QStringLiteral("error"));
      const QString description = p.value(QStringLiteral("error_description"));
      // access_denied normally means the user declined, which is no error to show. With
      // AADSTS50105 the account lacks an assignment, and describeAuthError has a text for that.
      if (error == QStringLiteral("access_denied") && !description.contains(QStringLiteral("AADSTS50105"))) {
        return done([&] { promise.resolve(SignInResult::cancelled); });
      }
      return fail(std::make_exception_ptr(AuthException(describeAuthError(error, description), error)));
    }
    if (!p.contains(QStringLiteral("code"))) {
      return fail(std::make_exception_ptr(AuthException(QStringLiteral("Aanmelden mislukt: geen code ontvangen."))));
    }
    const FormFields form = {
        {QStringLiteral("client_id"), _config.clientId},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), p.value(QStringLiteral("code"))},
        {QStringLiteral("redirect_uri"), answer.redirectUri},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("scope"), _config.scope()},
    };
    whenFinished(_transport->token(_config.tokenUrl(), form), this,
                 [this, g, cancel, promise, done, fail, nonce](const QFuture<TokenResponse>& t) {
      if (const auto failure = failureOf(t)) return fail(failure);
      const TokenResponse response = t.result();
      const auto claims = response.idToken ? jwtClaims(*response.idToken) : std::nullopt;
      // The nonce ties the ID token to this request. A missing or non-text nonce is refused like a
      // wrong one.
      const QJsonValue sentBack = claims ? claims->value(QStringLiteral("nonce")) : QJsonValue();
      if (!claims || !sentBack.isString() || sentBack.toString() != nonce) {
        return fail(std::make_exception_ptr(AuthException(QStringLiteral("Aanmelden mislukt: ongeldig ID-token."))));
      }
      // A sign-out or cancel may have come during the token exchange. Without this check, accept
      // could store an account the user has just given up.
      if (_generation != g || cancel->hasFired()) return done([&] { promise.resolve(SignInResult::cancelled); });
      whenFinished(accept(response, claims, g), this, [this, g, promise, done, fail](const QFuture<void>& a) {
        if (const auto failure = failureOf(a)) return fail(failure);
        // The generation can also move while accept waits for its store write, so ok is reported
        // only if it still matches.
        const SignInResult result = _generation == g ? SignInResult::ok : SignInResult::cancelled;
        done([&] { promise.resolve(result); });
      });
    });
  });
  return promise.future();
}

void KestrowAuth::cancelSignIn() {
  // Firing does not clear _cancel; signingIn() stays true until the pending step ends and `done`
  // runs. The token request does not receive the signal, so it runs on and its answer is dropped.
  if (_cancel && !_cancel->hasFired()) _cancel->fire();
}

QFuture<void> KestrowAuth::accept(const TokenResponse& response, const std::optional<QJsonObject>& idClaims,
                                  int g) {
  // An overtaken call succeeds without touching any state, which is why both callers compare the
  // generation again afterwards.
  if (_generation != g) return readyVoid();
  // An access token that cannot be read as a JWT counts as one without claims, so the account gets
  // no roles.
  const std::optional<QJsonObject> accessClaims = jwtClaims(response.accessToken).value_or(QJsonObject());
  const QString tenant =
      claimText(idClaims, QStringLiteral("tid")).value_or(claimText(accessClaims, QStringLiteral("tid")).value_or(QString()));
  // An empty list admits every tenant. With a filled list, a response without "tid" is looked up
  // as an empty string.
  if (!_config.allowedTenants.isEmpty() && !_config.allowedTenants.contains(tenant)) {
    // The memory is emptied at once and the store clear waits its turn. This raises the
    // generation, so the callers look at the failure before the generation; otherwise the refusal
    // would pass for a cancel.
    forget();
    SharedPromise<void> refused;
    refused.fail(AuthException(QStringLiteral("Je organisatie heeft geen toegang tot Folvane."),
                               QStringLiteral("tenant_not_allowed")));
    return refused.future();
  }
  Account account;
  // Roles come from the new token alone, so one that was withdrawn disappears at the next refresh.
  // Repeated roles are kept once, in the order of the token.
  const QJsonValue roles = accessClaims->value(QStringLiteral("roles"));
  if (roles.isArray()) {
    for (const QJsonValue& role : roles.toArray()) {
      const QString text = role.isString() ? role.toString() : role.toVariant().toString();
      if (!account.roles.contains(text)) account.roles.append(text);
    }
  }
  // Takes the first claim present, else the previous account's value, because a refresh may answer
  // without an ID token and should not blank the name.
  const auto first = [&](std::initializer_list<std::optional<QString>> candidates, const QString& previous) {
    for (const auto& candidate : candidates) {
      if (candidate) return *candidate;
    }
    return previous;
  };
  account.name = first({claimText(idClaims, QStringLiteral("name")), claimText(accessClaims, QStringLiteral("name"))},
                       _account ? _account->name : QString());
  account.email = first({claimText(idClaims, QStringLiteral("preferred_username")),
                         claimText(idClaims, QStringLiteral("email")), claimText(accessClaims, QStringLiteral("upn"))},
                        _account ? _account->email : QString());
  account.oid = first({claimText(idClaims, QStringLiteral("oid")), claimText(accessClaims, QStringLiteral("oid"))},
                      _account ? _account->oid : QString());
  account.tid = tenant;
  account.verifiedAt = _clock();
  _account = account;
  _accessToken = response.accessToken;
  _expiresAt = response.expiresAt;
  // A response without a refresh token leaves the current one in use.
  if (response.refreshToken) _refreshToken = response.refreshToken;

  const QString record = recordText();
  SharedPromise<void> accepted;
  // The record is made now but written when its turn comes. If a sign-out came in between, the
  // write is skipped and the old tokens do not reach the store.
  whenFinished(persist([this, g, record] {
                 if (_generation != g) return readyVoid();
                 return _store.write(record);
               }),
               this, [this, accepted](const QFuture<void>& written) {
                 const auto failure = failureOf(written);
                 // Memory already holds the new account, so changed() goes out even when the write
                 // failed.
                 emit changed();
                 if (failure) return accepted.fail(failure);
                 accepted.resolve();
               });
  return accepted.future();
}

QString KestrowAuth::recordText() const {
  QJsonObject record;
  // Absent values are written as JSON null, which restore accepts. The access token is left out,
  // so a restored session has to fetch one.
  record.insert(QStringLiteral("refreshToken"), _refreshToken ? QJsonValue(*_refreshToken) : QJsonValue());
  record.insert(QStringLiteral("account"), _account ? QJsonValue(_account->toJson()) : QJsonValue());
  return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

QFuture<std::optional<QString>> KestrowAuth::accessToken() {
  // With an expiry at 1000 s, the cached token is handed out until just before 880 s; from then on
  // a refresh is needed.
  if (_accessToken && _expiresAt && _clock() < *_expiresAt - kRefreshMargin) return readyFuture(_accessToken);
  if (!_refreshToken) return readyFuture(std::optional<QString>());
  // A refresh that has ended is not joined: its answer may be a failure, and
  // its own clean-up runs only on a later turn of the event loop.
  if (_refreshInFlight && !_refreshInFlight->isFinished()) return *_refreshInFlight;
  // The clean-up of an older refresh may run after a newer one has started. With serial 1 against
  // a current 2, it leaves the newer future in place.
  const int serial = ++_refreshSerial;
  auto future = refresh();
  _refreshInFlight = future;
  whenFinished(future, this, [this, serial](const QFuture<std::optional<QString>>&) {
    if (_refreshSerial == serial) _refreshInFlight.reset();
  });
  return future;
}

QFuture<std::optional<QString>> KestrowAuth::refresh() {
  if (!_refreshToken) return readyFuture(std::optional<QString>());
  const int g = _generation;
  const FormFields form = {
      {QStringLiteral("client_id"), _config.clientId},
      {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
      {QStringLiteral("refresh_token"), *_refreshToken},
      {QStringLiteral("scope"), _config.scope()},
  };
  SharedPromise<std::optional<QString>> promise;
  whenFinished(_transport->token(_config.tokenUrl(), form), this, [this, g, promise](const QFuture<TokenResponse>& t) {
    if (const auto failure = failureOf(t)) {
      // After a sign-in or sign-out, this failure belongs to a session that is gone, so callers
      // get no token instead of an error.
      if (_generation != g) return promise.resolve(std::nullopt);
      AuthException auth(QString{});
      if (holds<AuthException>(failure, &auth)) {
        // Only a failure that demands a new sign-in ends the session, and callers then get an
        // empty result. Others keep the account and refresh token, so a later call can try again.
        if (!auth.mustSignInAgain()) return promise.fail(failure);
        whenFinished(signOut(), this, [promise](const QFuture<void>&) { promise.resolve(std::nullopt); });
        return;
      }
      TransportFailure transport(QString{}, false);
      if (holds<TransportFailure>(failure, &transport)) {
        return promise.fail(AuthException(transport.timedOut()
                                              ? QStringLiteral("Geen verbinding met Microsoft.")
                                              : QStringLiteral("Geen verbinding met Microsoft: ") + transport.text()));
      }
      return promise.fail(failure);
    }
    if (_generation != g) return promise.resolve(std::nullopt);
    const TokenResponse response = t.result();
    const auto claims = response.idToken ? jwtClaims(*response.idToken) : std::nullopt;
    whenFinished(accept(response, claims, g), this, [this, g, promise](const QFuture<void>& a) {
      if (const auto failure = failureOf(a)) return promise.fail(failure);
      promise.resolve(_generation == g ? _accessToken : std::nullopt);
    });
  });
  return promise.future();
}

QFuture<void> KestrowAuth::signOut() {
  // The cancel comes first so that a waiting browser step ends too. The account is gone from
  // memory when this returns; changed() follows after the store step.
  cancelSignIn();
  SharedPromise<void> promise;
  whenFinished(forget(), this, [this, promise](const QFuture<void>&) {
    emit changed();
    promise.resolve();
  });
  return promise.future();
}

QFuture<void> KestrowAuth::forget() {
  // Raised before the clear is queued, so a write from accept that still waits on the chain skips
  // itself.
  ++_generation;
  _account.reset();
  _accessToken.reset();
  _expiresAt.reset();
  _refreshToken.reset();
  SharedPromise<void> promise;
  whenFinished(persist([this] { return _store.clear(); }), this,
               [promise](const QFuture<void>&) { promise.resolve(); });
  return promise.future();
}

QFuture<void> KestrowAuth::persist(std::function<QFuture<void>()> operation) {
  SharedPromise<void> promise;
  const QFuture<void> previous = _writeChain;
  // The chain's end moves to this call's promise before any waiting, so the next call queues
  // behind it. If a write is running and a clear is added, the clear starts only once the write
  // has ended. A failed predecessor does not stop the next operation.
  _writeChain = promise.future();
  whenFinished(previous, this, [this, operation = std::move(operation), promise](const QFuture<void>&) {
    QFuture<void> started;
    try {
      started = operation();
    } catch (...) {
      // An operation that throws must still finish the promise, or everything queued behind it
      // would wait forever.
      return promise.fail(std::current_exception());
    }
    whenFinished(started, this, [promise](const QFuture<void>& finished) {
      if (const auto failure = failureOf(finished)) return promise.fail(failure);
      promise.resolve();
    });
  });
  return promise.future();
}

QFuture<void> KestrowAuth::restore() {
  // The store is read once; later calls share the first future.
  if (_restore) return *_restore;
  SharedPromise<void> promise;
  _restore = promise.future();
  const int g = _generation;
  whenFinished(_store.read(), this, [this, g, promise](const QFuture<std::optional<QString>>& read) {
    if (failureOf(read)) return promise.resolve();
    const auto text = read.result();
    // If a sign-in or sign-out began during the read, the stored record is older than memory and
    // must not replace it.
    if (!text || text->isEmpty() || _generation != g) return promise.resolve();
    std::optional<Account> account;
    std::optional<QString> refreshToken;
    bool usable = false;
    try {
      const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8());
      if (json.isObject()) {
        const QJsonObject record = json.object();
        const QJsonValue token = record.value(QStringLiteral("refreshToken"));
        if (token.isString() || token.isNull() || token.isUndefined()) {
          if (token.isString()) refreshToken = token.toString();
          account = Account::fromJson(record.value(QStringLiteral("account")));
          usable = true;
        }
      }
    } catch (const std::exception&) {
      usable = false;
    }
    if (!usable) {
      // A record that cannot be used is wiped, so the next start does not meet it again.
      whenFinished(forget(), this, [promise](const QFuture<void>&) { promise.resolve(); });
      return;
    }
    _account = account;
    _refreshToken = refreshToken;
    emit changed();
    // No expiry is known yet, so this refreshes when there is a refresh token. The outcome is
    // ignored: starting without a network still completes and keeps the account.
    whenFinished(accessToken(), this, [promise](const QFuture<std::optional<QString>>&) { promise.resolve(); });
  });
  return *_restore;
}

}  // namespace folvane::app
