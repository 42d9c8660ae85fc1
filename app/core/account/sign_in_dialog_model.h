#pragma once
// The state behind the sign-in dialog: which case it shows (no role, stale,
// sign in) for the current account and the permission asked for, its texts,
// the error line and whether a browser sign-in runs. It rebuilds whenever
// the account service notifies; when it goes away it cancels a sign-in that
// still runs, so closing the dialog in any way ends the browser wait.
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/account/kestrow_auth.h"
#include "core/account/permission.h"

namespace folvane::app {

class SignInDialogModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(int permission READ permissionValue CONSTANT)
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  Q_PROPERTY(QString icon READ icon NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString body READ body NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
  Q_PROPERTY(QString dismissText READ dismissText NOTIFY changed)
  Q_PROPERTY(QString primaryText READ primaryText NOTIFY changed)
  Q_PROPERTY(bool primaryOutlined READ primaryOutlined NOTIFY changed)

 public:
  SignInDialogModel(KestrowAuth& auth, std::optional<Permission> permission, std::function<void()> lockSigner,
                    QObject* parent = nullptr);
  ~SignInDialogModel() override;

  std::optional<Permission> permission() const { return _permission; }
  int permissionValue() const { return _permission ? int(*_permission) : -1; }
  QString kind() const;  // "noRole", "stale" or "signIn"
  QString icon() const { return kind() == QStringLiteral("noRole") ? QStringLiteral("block") : QStringLiteral("person"); }
  QString title() const;
  QString body() const;
  QString errorText() const { return _error; }
  bool signingIn() const { return _auth->signingIn(); }
  QString dismissText() const;
  QString primaryText() const;
  bool primaryOutlined() const { return kind() == QStringLiteral("noRole"); }
  bool isClosed() const { return _closed; }

  // "Aanmelden": signs in and closes with true once the permission holds.
  Q_INVOKABLE void signIn();
  // "Ander account": signs out, ends the signature unlock, signs in again.
  Q_INVOKABLE void switchAccount();
  // The primary button: sign in, or switch account in the no-role case.
  Q_INVOKABLE void primary();
  // "Annuleren" / "Sluiten", Escape, a click outside: cancels a running
  // sign-in and closes with false.
  Q_INVOKABLE void dismiss();

 signals:
  void changed();
  void closed(bool result);

 private:
  void close(bool result);

  QPointer<KestrowAuth> _auth;
  std::optional<Permission> _permission;
  std::function<void()> _lockSigner;
  QString _error;
  bool _closed = false;
};

}  // namespace folvane::app
