/*
 * Turns one network exchange into a future that ends with either a complete answer or a
 * SigningApiException. Signals from the reply move a stage forward and restart a silence timer,
 * while AnswerBounds watches the size and the total time. The finished handler is where a sent
 * request is settled: it picks the outcome, untracks the reply and deletes it. close() aborts the
 * tracked replies, which brings them to that same handler.
 */
#include "core/signing/server_call.h"

#include <QNetworkReply>
#include <QPromise>
#include <QTimer>
#include <memory>

#include "core/services/answer_bounds.h"
#include "core/signing/signing_api_exception.h"

namespace folvane::app {
namespace {

// What a request has reached: the failure texts depend on it.
enum class Stage { opening, sending, reading };

bool isTransportError(QNetworkReply::NetworkError error) {
  // Covers the connection and proxy errors. Qt's codes for HTTP statuses such as 404 start at
  // ContentAccessDenied and fall outside, so those can be handed back as answers.
  return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

}  // namespace

QByteArray ServerAnswer::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

ServerCalls::ServerCalls(int timeLimitMs, int wholeLimitMs, QObject* parent)
    : QObject(parent), _timeLimitMs(timeLimitMs), _wholeLimitMs(wholeLimitMs) {
  _network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  _network.setAutoDeleteReplies(false);
}

QFuture<ServerAnswer> ServerCalls::send(const QByteArray& method, QNetworkRequest request, const QByteArray& body,
                                        qint64 maxBytes) {
  auto promise = std::make_shared<QPromise<ServerAnswer>>();
  promise->start();
  QFuture<ServerAnswer> future = promise->future();
  // A closed object reports through the future as well, so callers have one place to handle
  // failure.
  if (_closed) {
    promise->setException(std::make_exception_ptr(
        SigningApiException(QStringLiteral("Verbinding verbroken: de verbinding met de server is gesloten."))));
    promise->finish();
    return future;
  }
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // The time limits are ours; Qt's own transfer time-out stays off.
  request.setTransferTimeout(0);

  QNetworkReply* reply = method == "GET" && body.isEmpty() ? _network.get(request)
                                                           : _network.sendCustomRequest(request, method, body);
  // Tracked until finished, so that close() can find it.
  _inFlight.insert(reply);
  AnswerBounds* bounds = AnswerBounds::attach(reply, maxBytes, _wholeLimitMs);

  // Shared, because the handlers run after send() has returned.
  auto stage = std::make_shared<Stage>(Stage::opening);
  auto timedOut = std::make_shared<bool>(false);
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  timer->start(_timeLimitMs);
  // The limit counts silence, not the total: at 10 seconds, a server that sends a piece every 8
  // seconds never trips it. The whole limit given to AnswerBounds ends such a request.
  const auto restart = [timer, limit = _timeLimitMs] { timer->start(limit); };
  const auto opened = [stage, restart] {
    // Only moves forward, so a late upload signal cannot pull the stage back from reading.
    if (*stage == Stage::opening) *stage = Stage::sending;
    restart();
  };
  connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
    *timedOut = true;
    // The flag is set before the abort because aborting finishes the reply, and the finished
    // handler has to tell a time-out from a broken connection.
    reply->abort();
  });
  connect(reply, &QNetworkReply::encrypted, reply, opened);
  connect(reply, &QNetworkReply::requestSent, reply, opened);
  connect(reply, &QNetworkReply::uploadProgress, reply, [opened](qint64 sent, qint64) {
    // A report of zero bytes does not show that anything went out.
    if (sent > 0) opened();
  });
  connect(reply, &QNetworkReply::metaDataChanged, reply, [stage, restart] {
    *stage = Stage::reading;
    restart();
  });
  connect(reply, &QNetworkReply::readyRead, reply, restart);
  connect(reply, &QNetworkReply::finished, this, [this, reply, promise, stage, timedOut, timer, bounds] {
    timer->stop();
    _inFlight.remove(reply);
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The order of these tests matters. An abort and a failed TLS handshake also have codes in the
    // transport range, so size, time and certificate are tested first to keep their own texts.
    if (bounds->breach() == AnswerBounds::Breach::tooLarge) {
      promise->setException(
          std::make_exception_ptr(SigningApiException(QStringLiteral("Het antwoord van de server is te groot."))));
    } else if (*timedOut || bounds->breach() == AnswerBounds::Breach::tooSlow) {
      promise->setException(std::make_exception_ptr(SigningApiException(QStringLiteral("De server reageert niet."))));
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
      promise->setException(std::make_exception_ptr(SigningApiException(
          QStringLiteral("Beveiligde verbinding mislukt: het certificaat van de server is niet geldig."))));
    } else if (isTransportError(error) || (error != QNetworkReply::NoError && !status.isValid())) {
      // The stage decides the wording: nothing opened yet means unreachable, anything later means
      // the connection broke.
      const QString reason = reply->errorString();
      const QString prefix = *stage == Stage::opening ? QStringLiteral("Server niet bereikbaar: ")
                                                      : QStringLiteral("Verbinding verbroken: ");
      promise->setException(std::make_exception_ptr(SigningApiException(prefix + reason)));
    } else {
      // A 404 or 500 also arrives here, with its status and body for the caller to judge.
      ServerAnswer answer;
      answer.status = status.toInt();
      answer.body = reply->readAll();
      answer.headers = reply->rawHeaderPairs();
      promise->addResult(std::move(answer));
    }
    promise->finish();
  });
  return future;
}

void ServerCalls::close() {
  _closed = true;
  // Loops over a copy, since each abort runs the finished handler, which removes the reply from
  // _inFlight. _closed is set first so that code reacting to a failure cannot start a new request.
  const auto replies = _inFlight;
  for (QNetworkReply* reply : replies) reply->abort();
  _network.clearConnectionCache();
}

}  // namespace folvane::app
