/*
 * Runs the two network steps of a sign-in, both answering through a SharedPromise. The browser
 * step opens a local port, sends the user's browser to the address with that port as redirect, and
 * waits until the listener is hit, the cancel signal fires or the time limit passes; whichever
 * comes first settles the future. The token step posts a form, checks size and time bounds, and
 * leaves the reading of the answer to readTokenAnswer.
 */
#include "core/account/loopback_transport.h"

#include <QDesktopServices>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include "core/account/auth_exception.h"
#include "core/async/shared_promise.h"
#include "core/services/answer_bounds.h"

namespace folvane::app {

LoopbackTransport::LoopbackTransport(QObject* parent) : QObject(parent) {
  // Qt follows no redirect, so the posted form is not sent on to another address; a 3xx answer
  // arrives as a status other than 200, which readTokenAnswer turns into an AuthException.
  _network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool LoopbackTransport::openWithDesktop(const QUrl& address) { return QDesktopServices::openUrl(address); }

// Space is kept out of the percent-encoding and then turned into "+". A literal plus has by then
// become %2B, so the two stay distinct: the field "a b" with value "c+d" gives a+b=c%2Bd.
QByteArray LoopbackTransport::encodeForm(const FormFields& form) {
  QByteArray body;
  for (const auto& [name, value] : form) {
    if (!body.isEmpty()) body += '&';
    body += QUrl::toPercentEncoding(name, " ").replace(' ', '+');
    body += '=';
    body += QUrl::toPercentEncoding(value, " ").replace(' ', '+');
  }
  return body;
}

QFuture<AuthorizeResult> LoopbackTransport::authorize(const QUrl& address, std::shared_ptr<CancelSignal> cancel) {
  SharedPromise<AuthorizeResult> promise;
  // One listener at a time: a new call closes the earlier one but does not settle its future,
  // which still ends through its own timer or cancel signal.
  if (_listener) _listener->close();
  auto* listener = new LoopbackListener(this);
  _listener = listener;
  if (!listener->listen()) {
    delete listener;
    promise.fail(AuthException(QStringLiteral("Aanmelden mislukt: er kon geen poort op dit apparaat worden geopend.")));
    return promise.future();
  }
  const QString redirect = QStringLiteral("http://localhost:%1").arg(listener->port());
  // As a child of the listener the timer is deleted along with it.
  auto* limit = new QTimer(listener);
  limit->setSingleShot(true);
  // Ends the wait once: both listeners closed, then the outcome.
  const auto finish = [listener, limit, promise, redirect](const std::function<void()>& settle) {
    if (promise.settled()) return;
    limit->stop();
    listener->close();
    // Deletion is deferred because this can run inside a signal of the listener or of its timer.
    listener->deleteLater();
    settle();
  };
  connect(listener, &LoopbackListener::hit, listener, [finish, promise, redirect](const QMap<QString, QString>& p) {
    finish([&] { promise.resolve(AuthorizeResult{redirect, p}); });
  });
  if (cancel) {
    connect(cancel.get(), &CancelSignal::fired, listener,
            [finish, promise, redirect] { finish([&] { promise.resolve(AuthorizeResult{redirect, {}}); }); });
  }
  connect(limit, &QTimer::timeout, listener, [finish, promise] {
    finish([&] { promise.fail(AuthException(QStringLiteral("Aanmelden duurde te lang. Probeer het opnieuw."))); });
  });
  // A signal fired before the connect above would be missed, so the state is checked once more,
  // before a browser opens.
  if (cancel && cancel->hasFired()) {
    finish([&] { promise.resolve(AuthorizeResult{redirect, {}}); });
    return promise.future();
  }
  QUrl url = address;
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
  url.setQuery(query);
  // Started before the browser opens, so an outcome that arrives during the opener call finds a
  // running timer to stop. The default is 300 * 1000 ms, five minutes.
  limit->start(_signInLimitMs);
  if (!_opener(url)) {
    finish([&] {
      promise.fail(AuthException(QStringLiteral("Aanmelden mislukt: er kon geen webbrowser worden geopend.")));
    });
  }
  return promise.future();
}

QFuture<TokenResponse> LoopbackTransport::token(const QUrl& url, const FormFields& form) {
  SharedPromise<TokenResponse> promise;
  QNetworkRequest request = _services.request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  // The time limit is for the request as a whole, not for each silence.
  request.setTransferTimeout(0);
  QNetworkReply* reply = _network.post(request, encodeForm(form));
  AnswerBounds* bounds = AnswerBounds::attach(reply, kMaxJsonAnswerBytes, _tokenTimeoutMs);
  connect(reply, &QNetworkReply::finished, this, [this, reply, promise, bounds] {
    reply->deleteLater();
    // Comes before the status check, since a reply that broke a bound may already carry an HTTP
    // status.
    if (bounds->breach() != AnswerBounds::Breach::none) {
      const bool timedOut = bounds->breach() == AnswerBounds::Breach::tooSlow;
      promise.fail(TransportFailure(timedOut ? reply->errorString() : QStringLiteral("antwoord te groot"), timedOut));
      return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer at all. Answers such as 400 do have one and go on to
    // readTokenAnswer, whatever reply->error() says.
    if (!status.isValid()) {
      const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                            reply->error() == QNetworkReply::TimeoutError;
      promise.fail(TransportFailure(reply->errorString(), timedOut));
      return;
    }
    // An exception must not leave a slot, so it is handed to the future instead.
    try {
      promise.resolve(readTokenAnswer(status.toInt(), reply->readAll(), _clock()));
    } catch (...) {
      promise.fail(std::current_exception());
    }
  });
  return promise.future();
}

}  // namespace folvane::app
