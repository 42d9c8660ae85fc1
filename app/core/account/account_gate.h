#pragma once
// The gate every guarded action passes, and the place the screens ask for
// the sign-in and name dialogs. The dialogs are shown by whoever listens to
// signInRequested / nameRequested (the application's AccountDialogs); with no
// listener, or when the asking screen is gone, the answer is a refusal.
#include <QFuture>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <optional>

#include "core/account/kestrow_auth.h"
#include "core/account/name_dialog_model.h"
#include "core/account/permission.h"
#include "core/account/sign_in_dialog_model.h"

namespace folvane::app {

class AccountGate : public QObject {
  Q_OBJECT

 public:
  using SignInPresenter = std::function<QFuture<bool>(QObject* context, std::optional<Permission>)>;
  using NamePresenter = std::function<QFuture<std::optional<QString>>(QObject* context)>;

  explicit AccountGate(KestrowAuth& auth, QObject* parent = nullptr);
  static AccountGate& instance();

  KestrowAuth& auth() const { return *_auth; }

  // Shows the sign-in dialog without a permission; true only when it closed
  // with true.
  QFuture<bool> signIn(QObject* context);
  // True when the caller may go ahead; shows the sign-in dialog (or, for
  // comments without any author name, the name dialog) when needed. Never
  // fails.
  QFuture<bool> ensure(QObject* context, Permission permission);
  // Shows the name dialog and stores the name; the stored name, or none.
  QFuture<std::optional<QString>> askName(QObject* context);

  // The same for QML, without waiting for the answer.
  Q_INVOKABLE void signInFrom(QObject* context);
  Q_INVOKABLE void ensureFrom(QObject* context, int permission);
  // The account menu's and account line's "Afmelden": signs out, then ends
  // the unlock window of stored signatures.
  Q_INVOKABLE void signOut();
  // The account button's avatar letters.
  Q_INVOKABLE QString initials(const QString& name) const;
  // The account menu's rows, as `can` answers now: {label, granted} for
  // placing signatures, sending for signing and comments.
  Q_INVOKABLE QVariantList permissionRows() const;

  // Whether a screen is still there: the object exists and, for an item,
  // it is still in a window.
  static bool isMounted(QObject* context);

  void setSignInPresenter(SignInPresenter presenter) { _signInPresenter = std::move(presenter); }
  void setNamePresenter(NamePresenter presenter) { _namePresenter = std::move(presenter); }
  // The author name of new comments (none: no account and no local name).
  void setCommentAuthor(std::function<std::optional<QString>()> author) { _commentAuthor = std::move(author); }
  // Ends the unlock window of stored signatures.
  void setLockSigner(std::function<void()> lock) { _lockSigner = std::move(lock); }
  std::function<void()> lockSigner() const { return _lockSigner; }

 signals:
  // Open the sign-in dialog on `dialog`; it closes through its own calls.
  void signInRequested(folvane::app::SignInDialogModel* dialog);
  void nameRequested(folvane::app::NameDialogModel* dialog);

 private:
  QFuture<bool> showSignIn(QObject* context, std::optional<Permission> permission);
  QFuture<std::optional<QString>> showName(QObject* context);

  KestrowAuth* _auth;
  SignInPresenter _signInPresenter;
  NamePresenter _namePresenter;
  std::function<std::optional<QString>()> _commentAuthor;
  std::function<void()> _lockSigner;
};

}  // namespace folvane::app
