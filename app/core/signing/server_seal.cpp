/*
 * Seals a document on the signing server, with the account's token if someone is signed in and
 * with an empty token otherwise. A missing server ends the call before the account is asked or a
 * client is made. With an account the token arrives later, and the client is made only then. The
 * client lives as long as the steps that hold it.
 */
#include "core/signing/server_seal.h"

#include <QPromise>

#include "core/account/kestrow_auth.h"
#include "core/signing/signing_api.h"

namespace folvane::app {
namespace {

// A future that has already finished with the failure, so that callers handle early errors like
// those of the request.
QFuture<QByteArray> failed(const std::exception_ptr& failure) {
  QPromise<QByteArray> promise;
  promise.start();
  promise.setException(failure);
  promise.finish();
  return promise.future();
}

// Runs the seal with a client for `settings` and closes the client at the end.
QFuture<QByteArray> sealWith(const SigningSettings& settings, const ServerSeal::ApiFor& apiFor,
                             const QByteArray& bytes, const QString& name, int pageCount) {
  std::shared_ptr<SigningApi> api;
  try {
    // Closed and removed once the last step below has let go of it (the
    // steps run inside the client's own signal).
    api.reset(apiFor(settings).release(), [](SigningApi* client) {
      client->close();
      client->deleteLater();
    });
  } catch (...) {
    return failed(std::current_exception());
  }
  const bool withoutToken = settings.token.trimmed().isEmpty();
  // Both steps below capture `api`; without that the client would be closed when this function
  // returns, with the request still running.
  return api->seal(name, pageCount, bytes)
      .then([api](const QByteArray& sealed) { return sealed; })
      .onFailed([api, withoutToken](const SigningApiException& e) -> QByteArray {
        const std::optional<int> status = e.statusCode();
        // The usual 401 text tells the user to sign in again, which does not fit someone without
        // an account.
        if (withoutToken && (status == 401 || status == 403)) {
          throw SigningApiException(QStringLiteral("De Kestrow-server verzegelt nog niet zonder account."), status);
        }
        throw e;
      });
}

}  // namespace

ServerSeal::Account ServerSeal::defaultAccount() {
  return {[] { return KestrowAuth::instance().signedIn(); }, [] { return KestrowAuth::instance().accessToken(); }};
}

QFuture<QByteArray> ServerSeal::seal(const QByteArray& bytes, const QString& name, int pageCount, ApiFor apiFor,
                                     Account account) {
  if (!apiFor) apiFor = [](const SigningSettings& settings) { return settings.api(); };
  const SigningSettings settings = SigningSettings::load();
  if (!settings.hasServer()) {
    return failed(std::make_exception_ptr(SigningApiException(
        QStringLiteral("Er is nog geen Kestrow-server ingesteld. Dat doe je via \"Laten ondertekenen\"."))));
  }
  if (!account.signedIn()) return sealWith(settings.withToken(QString()), apiFor, bytes, name, pageCount);
  // onFailed comes before then, so it rewrites only the account service's failures and not the
  // missing-token error thrown below.
  return account.accessToken()
      .onFailed([](const std::exception& e) -> std::optional<QString> {
        // The account service's failure reaches the user with its own text.
        throw SigningApiException(QString::fromUtf8(e.what()));
      })
      .then([settings, apiFor, bytes, name, pageCount](const std::optional<QString>& token) {
        if (!token) throw SigningApiException(QStringLiteral("Meld je opnieuw aan met je Kestrow-account."));
        return sealWith(settings.withToken(*token), apiFor, bytes, name, pageCount);
      })
      .unwrap();
}

}  // namespace folvane::app
