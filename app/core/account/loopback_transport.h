#pragma once
// The sign-in's two network steps: the browser round trip through the
// loopback listener (authorize), and POSTs to the token endpoint (token).
#include <QFuture>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/account/cancel_signal.h"
#include "core/account/loopback_listener.h"
#include "core/account/micro_clock.h"
#include "core/account/token_response.h"
#include "core/services/service_settings.h"

namespace folvane::app {

struct AuthorizeResult {
  QString redirectUri;
  QMap<QString, QString> parameters;  // empty when cancelled
};

using FormFields = QList<QPair<QString, QString>>;

class LoopbackTransport : public QObject {
  Q_OBJECT

 public:
  // Starts the user's browser with the address; false when none started.
  using BrowserOpener = std::function<bool(const QUrl&)>;

  explicit LoopbackTransport(QObject* parent = nullptr);

  // Fails with AuthException: no browser, no listener, or the time limit.
  QFuture<AuthorizeResult> authorize(const QUrl& address, std::shared_ptr<CancelSignal> cancel);
  // Fails with AuthException (an answer that is an error or no JSON object)
  // or TransportFailure (no answer).
  QFuture<TokenResponse> token(const QUrl& url, const FormFields& form);

  void setBrowserOpener(BrowserOpener opener) { _opener = std::move(opener); }
  void setSignInLimit(int ms) { _signInLimitMs = ms; }
  void setTokenTimeout(int ms) { _tokenTimeoutMs = ms; }
  void setClock(MicroClock clock) { _clock = std::move(clock); }
  void setServices(const ServiceSettings& services) { _services = services; }
  // The listener of the running authorization (tests look at it).
  LoopbackListener* listener() const { return _listener; }

  static bool openWithDesktop(const QUrl& address);
  // The form as a URL query, space as "+".
  static QByteArray encodeForm(const FormFields& form);

 private:
  BrowserOpener _opener = &LoopbackTransport::openWithDesktop;
  int _signInLimitMs = 300 * 1000;
  int _tokenTimeoutMs = 30 * 1000;
  MicroClock _clock = systemMicros;
  ServiceSettings _services;
  QNetworkAccessManager _network;
  QPointer<LoopbackListener> _listener;
};

}  // namespace folvane::app
