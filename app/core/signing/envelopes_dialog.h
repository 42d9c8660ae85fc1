#pragma once
// Opens the envelopes dialog over a screen: the account gate, the server
// setting, an access token and a client first; failures before the dialog
// shows go to the screen's notices (an object with a show(text) method).
// The client is closed when the dialog has gone.
#include <QFuture>
#include <QObject>
#include <QQuickItem>
#include <functional>
#include <memory>
#include <optional>

#include "core/signing/signing_settings.h"

namespace folvane::app {

class SigningApi;

class EnvelopesDialog : public QObject {
  Q_OBJECT
 public:
  // What the dialog needs of the account and the server; tests replace it.
  struct Services {
    std::function<QFuture<bool>(QObject* context)> ensureAccess;
    std::function<QFuture<std::optional<QString>>()> accessToken;
    std::function<std::unique_ptr<SigningApi>(const SigningSettings&)> apiFor;
  };
  static Services defaultServices();

  static EnvelopesDialog& instance();

  // From QML: EnvelopesDialog.open(screen, notices).
  Q_INVOKABLE void open(QQuickItem* context, QObject* notices);
  // Completes when the dialog has closed or was not shown.
  static QFuture<void> show(QQuickItem* context, QObject* notices, Services services = defaultServices());

 private:
  EnvelopesDialog() = default;
};

}  // namespace folvane::app
