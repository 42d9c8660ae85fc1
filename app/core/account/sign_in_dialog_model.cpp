/*
 * Derives the sign-in dialog's texts and buttons from one case, which kind() works out afresh on
 * each call from the account and the permission asked for. Nothing is cached, so forwarding the
 * account service's changed signal is enough to refresh the dialog. Signing in and out run
 * asynchronously, and their continuations check _closed because the dialog may have been closed in
 * the meantime. The dialog ends through close(), which emits its result once.
 */
#include "core/account/sign_in_dialog_model.h"

#include <QDebug>

#include "core/account/auth_exception.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/services/service_settings.h"

namespace folvane::app {

SignInDialogModel::SignInDialogModel(KestrowAuth& auth, std::optional<Permission> permission,
                                     std::function<void()> lockSigner, QObject* parent)
    : QObject(parent), _auth(&auth), _permission(permission), _lockSigner(std::move(lockSigner)) {
  connect(&auth, &KestrowAuth::changed, this, &SignInDialogModel::changed);
}

SignInDialogModel::~SignInDialogModel() {
  // _auth is a QPointer, so it is null here if the service was destroyed first.
  if (_auth && _auth->signingIn()) _auth->cancelSignIn();
}

// The role is tested before can(), so a missing role is not shown as an expired confirmation. For
// sendForSigning, an account without "Ondertekenen.Versturen" gives noRole; one that has it while
// can() is false gives stale. A permission without a role, such as comment, skips the first test,
// and without a permission or an account the answer is signIn.
QString SignInDialogModel::kind() const {
  const auto& account = _auth->account();
  if (_permission && account) {
    const auto role = permissionRole(*_permission);
    if (role && !account->roles.contains(*role)) return QStringLiteral("noRole");
    if (!_auth->can(*_permission)) return QStringLiteral("stale");
  }
  return QStringLiteral("signIn");
}

QString SignInDialogModel::title() const {
  const QString k = kind();
  if (k == QStringLiteral("noRole")) return QStringLiteral("Geen toestemming");
  if (k == QStringLiteral("stale")) return QStringLiteral("Opnieuw aanmelden");
  return QStringLiteral("Aanmelden met Kestrow");
}

QString SignInDialogModel::body() const {
  const QString k = kind();
  // kind() gives noRole and stale only when a permission is set, so dereferencing _permission is
  // valid in both branches.
  if (k == QStringLiteral("noRole")) {
    return QStringLiteral("Je bent aangemeld als ") + _auth->displayName() +
           QStringLiteral(", maar je account heeft geen toestemming om ") + permissionLabel(*_permission) +
           QStringLiteral(". Vraag je beheerder om je de rol \"") + permissionRole(*_permission).value_or(QString()) +
           QStringLiteral("\" te geven in de Enterprise app \"Kestrow API\".");
  }
  if (k == QStringLiteral("stale")) {
    return QStringLiteral("Je aanmelding is te lang niet bevestigd. Meld je opnieuw aan om ") +
           permissionLabel(*_permission) + u'.';
  }
  if (_permission) {
    return QStringLiteral("Om ") + permissionLabel(*_permission) +
           QStringLiteral(" heb je een Kestrow-account nodig. Je meldt je aan met je werkaccount van Microsoft; "
                          "daarna staat je naam bij alles wat je plaatst.");
  }
  return QStringLiteral("Meld je aan met je werkaccount van Microsoft (bijv. naam@") +
         _auth->config().services.mailDomainOrDefault() +
         QStringLiteral("). Daarmee kun je handtekeningen plaatsen, documenten laten ondertekenen en opmerkingen "
                        "plaatsen; je naam staat bij alles wat je plaatst.");
}

QString SignInDialogModel::dismissText() const {
  return kind() == QStringLiteral("noRole") ? QStringLiteral("Sluiten") : QStringLiteral("Annuleren");
}

QString SignInDialogModel::primaryText() const {
  return kind() == QStringLiteral("noRole") ? QStringLiteral("Ander account") : QStringLiteral("Aanmelden");
}

void SignInDialogModel::primary() {
  if (kind() == QStringLiteral("noRole")) {
    switchAccount();
  } else {
    signIn();
  }
}

void SignInDialogModel::signIn() {
  if (_closed || !_auth || _auth->signingIn()) return;
  _error.clear();
  emit changed();
  whenFinished(_auth->signIn(), this, [this](const QFuture<SignInResult>& finished) {
    if (_closed) return;
    if (const auto failure = failureOf(finished)) {
      try {
        std::rethrow_exception(failure);
      } catch (const AuthException& e) {
        _error = e.message();
      } catch (...) {
        // Only an AuthException carries a message meant for the user; another failure goes to the
        // log and the error line stays empty.
        qWarning().noquote() << "aanmelden:" << failureText(failure);
      }
      emit changed();
      return;
    }
    switch (finished.result()) {
      case SignInResult::ok:
        // Without a permission to meet, signing in is enough. Otherwise the new account may still
        // lack the role; the dialog then stays open and changed makes it show the case that now
        // applies.
        if (!_permission || _auth->can(*_permission)) return close(true);
        emit changed();
        return;
      case SignInResult::notConfigured:
        _error = QStringLiteral("Aanmelden is in deze versie van de app niet ingesteld.");
        emit changed();
        return;
      case SignInResult::cancelled:
      case SignInResult::failed:
        // The dialog stays open with the error line that was cleared at the start, ready for
        // another try.
        return;
    }
  });
}

void SignInDialogModel::switchAccount() {
  if (_closed || !_auth || _auth->signingIn()) return;
  whenFinished(_auth->signOut(), this, [this](const QFuture<void>&) {
    // Runs even when the dialog was closed during the sign-out, so the signature unlock does not
    // outlast the account switch; only the new sign-in depends on the dialog being open.
    if (_lockSigner) _lockSigner();
    if (!_closed) signIn();
  });
}

void SignInDialogModel::dismiss() {
  if (_auth && _auth->signingIn()) _auth->cancelSignIn();
  close(false);
}

void SignInDialogModel::close(bool result) {
  if (_closed) return;
  // Set before the signal, so a handler that calls dismiss() cannot emit a second result.
  _closed = true;
  emit closed(result);
}

}  // namespace folvane::app
