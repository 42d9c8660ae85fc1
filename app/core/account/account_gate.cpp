/*
 * Decides whether a guarded action may go ahead, asking the user to sign in or give a name when it
 * can't yet. Requests go through replaceable presenters; the default ones create a dialog model,
 * announce it with a signal and resolve a shared promise when the model closes. Failed, cancelled
 * and unanswerable dialogs are turned into a refusal, so callers just wait for a plain answer.
 * Permissions are read from the auth object again after each wait, not remembered.
 */
#include "core/account/account_gate.h"

#include <QPointer>
#include <QQuickItem>

#include "core/account/initials.h"
#include "core/async/shared_promise.h"
#include "core/async/when_finished.h"
#include "core/shell/local_profile.h"
#include "core/signatures/signer_auth.h"

namespace folvane::app {

// These defaults use the gate's own dialogs, the local profile and the shared signer; the setters
// can replace them. auth is kept by address and must outlive the gate.
AccountGate::AccountGate(KestrowAuth& auth, QObject* parent) : QObject(parent), _auth(&auth) {
  _signInPresenter = [this](QObject* context, std::optional<Permission> permission) {
    return showSignIn(context, permission);
  };
  _namePresenter = [this](QObject* context) { return showName(context); };
  _commentAuthor = [this]() -> std::optional<QString> {
    // The signed-in account's name goes before the locally stored one.
    if (auto name = _auth->authorName()) return name;
    return LocalProfile::name();
  };
  _lockSigner = [] { SignerAuth::instance().lock(); };
}

AccountGate& AccountGate::instance() {
  static AccountGate* gate = new AccountGate(KestrowAuth::instance());
  return *gate;
}

bool AccountGate::isMounted(QObject* context) {
  if (!context) return false;
  if (auto* item = qobject_cast<QQuickItem*>(context)) return item->window() != nullptr;
  return true;
}

QFuture<bool> AccountGate::signIn(QObject* context) {
  SharedPromise<bool> promise;
  whenFinished(_signInPresenter(context, std::nullopt), this, [promise](const QFuture<bool>& shown) {
    // result() rethrows a stored failure and needs a result to be present, so both are checked
    // first.
    promise.resolve(!failureOf(shown) && shown.resultCount() > 0 && shown.result());
  });
  return promise.future();
}

QFuture<bool> AccountGate::ensure(QObject* context, Permission permission) {
  SharedPromise<bool> promise;
  QPointer<QObject> screen(context);
  // On this path the name alone settles the answer: once one is stored the promise resolves to
  // true without asking can.
  if (permission == Permission::comment && !_commentAuthor()) {
    whenFinished(askName(context), this, [promise](const QFuture<std::optional<QString>>& asked) {
      promise.resolve(!failureOf(asked) && asked.resultCount() > 0 && asked.result().has_value());
    });
    return promise.future();
  }
  if (_auth->can(permission)) {
    promise.resolve(true);
    return promise.future();
  }
  // May run after a token refresh, during which the roles can change and the screen can go. screen
  // is a QPointer, so a deleted object reads as null and gives a refusal.
  const auto askUser = [this, screen, permission, promise] {
    if (_auth->can(permission)) return promise.resolve(true);
    if (!isMounted(screen)) return promise.resolve(false);
    whenFinished(_signInPresenter(screen, permission), this, [this, permission, promise](const QFuture<bool>& shown) {
      const bool closedWithTrue = !failureOf(shown) && shown.resultCount() > 0 && shown.result();
      // A completed sign-in isn't enough, because the account that signed in may still lack this
      // permission.
      promise.resolve(closedWithTrue && _auth->can(permission));
    });
  };
  // The refresh result is ignored, even a failure: askUser looks at can afterwards and shows the
  // dialog if the permission is still absent.
  if (_auth->account()) {
    // A refresh renews the roles and the time of the last check.
    whenFinished(_auth->accessToken(), this, [askUser](const QFuture<std::optional<QString>>&) { askUser(); });
  } else {
    askUser();
  }
  return promise.future();
}

QFuture<std::optional<QString>> AccountGate::askName(QObject* context) {
  SharedPromise<std::optional<QString>> promise;
  whenFinished(_namePresenter(context), this, [promise](const QFuture<std::optional<QString>>& shown) {
    std::optional<QString> answer;
    if (!failureOf(shown) && shown.resultCount() > 0) answer = shown.result();
    // A blank answer counts as none and leaves the stored name as it was.
    if (!answer || answer->trimmed().isEmpty()) return promise.resolve(std::nullopt);
    LocalProfile::setName(answer);
    promise.resolve(LocalProfile::name());
  });
  return promise.future();
}

void AccountGate::signInFrom(QObject* context) { signIn(context); }

void AccountGate::ensureFrom(QObject* context, int permission) { ensure(context, Permission(permission)); }

void AccountGate::signOut() {
  // The lock runs once the sign-out has finished, whatever its outcome, since the future isn't
  // inspected.
  whenFinished(_auth->signOut(), this, [this](const QFuture<void>&) {
    if (_lockSigner) _lockSigner();
  });
}

QString AccountGate::initials(const QString& name) const { return accountInitials(name); }

QVariantList AccountGate::permissionRows() const {
  QVariantList rows;
  for (const Permission permission : kAllPermissions) {
    rows.append(QVariantMap{{QStringLiteral("label"), permissionMenuLabel(permission)},
                            {QStringLiteral("granted"), _auth->can(permission)}});
  }
  return rows;
}

QFuture<bool> AccountGate::showSignIn(QObject* context, std::optional<Permission> permission) {
  SharedPromise<bool> promise;
  // With no listener nobody would close the dialog and the future would stay unfinished, so this
  // case is refused before a model is created.
  if (!isMounted(context) || !isSignalConnected(QMetaMethod::fromSignal(&AccountGate::signInRequested))) {
    promise.resolve(false);
    return promise.future();
  }
  auto* dialog = new SignInDialogModel(*_auth, permission, _lockSigner, this);
  // Connected before the request is emitted, so a listener that closes the dialog at once still
  // gets its answer through. deleteLater is needed because the dialog is still emitting closed
  // here.
  connect(dialog, &SignInDialogModel::closed, this, [dialog, promise](bool result) {
    promise.resolve(result);
    dialog->deleteLater();
  });
  emit signInRequested(dialog);
  return promise.future();
}

QFuture<std::optional<QString>> AccountGate::showName(QObject* context) {
  SharedPromise<std::optional<QString>> promise;
  if (!isMounted(context) || !isSignalConnected(QMetaMethod::fromSignal(&AccountGate::nameRequested))) {
    promise.resolve(std::nullopt);
    return promise.future();
  }
  auto* dialog = new NameDialogModel(this);
  connect(dialog, &NameDialogModel::closed, this, [dialog, promise](const QString& name, bool saved) {
    // An unsaved close gives no name even if the signal carries text; askName does the check for
    // blanks.
    promise.resolve(saved ? std::optional<QString>(name) : std::nullopt);
    dialog->deleteLater();
  });
  emit nameRequested(dialog);
  return promise.future();
}

}  // namespace folvane::app
