/*
 * Runs one HTTPS GET per read and hands the body to the caller's callback as it arrives. An
 * UpdateRead goes from request() to head(), then either through redirect() back to request() or on
 * to body(), and leaves through finished() or fail(). Three single-shot timers give connecting,
 * waiting for the head and silence in the body a limit each. Success and failure both pass through
 * end() before the promise finishes, and _done makes the first outcome the only one. The object
 * has no owner: end() schedules its deletion.
 */
#include "core/updates/https_update_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSslConfiguration>
#include <QTimer>

#include "core/updates/app_update.h"
#include "core/updates/update_error.h"

namespace folvane::app {
namespace {

// One read: its own client, the current request and the three timers.
class UpdateRead : public QObject {
 public:
  UpdateRead(QList<QSslCertificate> extraCa, UpdateTimeouts timeouts, UpdateTransport::Consume consume)
      : _extraCa(std::move(extraCa)), _timeouts(timeouts), _consume(std::move(consume)), _client(this) {
    // The timers are members, so they are destroyed before the QObject base and have left its
    // child list by then.
    for (QTimer* timer : {&_open, &_head, &_silence}) {
      timer->setSingleShot(true);
      timer->setParent(this);
    }
    _open.setInterval(_timeouts.openMs);
    _head.setInterval(_timeouts.headMs);
    _silence.setInterval(_timeouts.silenceMs);
    connect(&_open, &QTimer::timeout, this, [this] { fail(other("Verbinding maken duurde te lang.")); });
    connect(&_head, &QTimer::timeout, this, [this] { fail(other("De updateserver antwoordde niet op tijd.")); });
    connect(&_silence, &QTimer::timeout, this, [this] { fail(other("De download kwam tot stilstand.")); });
    _promise.start();
  }

  QFuture<void> future() { return _promise.future(); }

  void request(const QUrl& address, int hop) {
    _hop = hop;
    _address = address;
    try {
      // Checks the first address and each redirect target alike; a throw becomes a failed future
      // instead of leaving read().
      requireHttps(address);
    } catch (const UpdateError& e) {
      return fail(e);
    }
    QNetworkRequest request(address);
    // Hands 3xx answers to head(). If Qt followed them itself, the hop count and the address check
    // above would be skipped.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("cache-control", "no-cache");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!_extraCa.isEmpty()) tls.addCaCertificates(_extraCa);
    request.setSslConfiguration(tls);

    _headRead = false;
    _reply = _client.get(request);
    // The open limit ends once the request is out and the head limit takes over, unless the head
    // came first.
    connect(_reply, &QNetworkReply::requestSent, this, [this] {
      _open.stop();
      if (!_headRead) _head.start();
    });
    // The captured pointer lets a signal from a replaced reply be ignored.
    connect(_reply, &QNetworkReply::metaDataChanged, this, [this, reply = _reply] {
      if (reply == _reply) head();
    });
    connect(_reply, &QNetworkReply::readyRead, this, [this, reply = _reply] {
      if (reply == _reply && _consuming) body();
    });
    connect(_reply, &QNetworkReply::finished, this, [this, reply = _reply] {
      if (reply == _reply) finished();
    });
    _open.start();
  }

 private:
  static UpdateError other(const char* text) { return UpdateError(UpdateError::other, QString::fromUtf8(text)); }

  void head() {
    if (_headRead) return;
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status yet _headRead stays false, so a later signal tries again.
    if (!status.isValid()) return;
    _headRead = true;
    _open.stop();
    _head.stop();
    const int code = status.toInt();
    // Other 3xx codes, such as 304, fall through to the failure below.
    if (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) return redirect();
    if (code != 200) {
      return fail(UpdateError(UpdateError::http,
                              QStringLiteral("Updateserver antwoordde met ") + QString::number(code) + u'.'));
    }
    _consuming = true;
    _silence.start();
    // Bytes may already be buffered, and a readyRead from before _consuming was set has been
    // ignored.
    body();
  }

  void redirect() {
    int locations = 0;
    QByteArray location;
    for (const auto& [name, value] : _reply->rawHeaderPairs()) {
      if (name.compare("location", Qt::CaseInsensitive) == 0) {
        ++locations;
        location = value;
      }
    }
    if (locations != 1 || location.isEmpty()) {
      return fail(UpdateError(UpdateError::http, QStringLiteral("Downloadverwijzing ontbreekt.")));
    }
    // With a limit of 5, hops 0 to 4 may redirect and a redirect at hop 5 fails, so a read makes
    // at most six requests.
    if (_hop >= HttpsUpdateTransport::kMaxRedirects) {
      return fail(UpdateError(UpdateError::http, QStringLiteral("Te veel downloadverwijzingen.")));
    }
    // A relative Location such as "/b" keeps the host of the current hop's address.
    const QUrl next = _address.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    dropReply();
    request(next, _hop + 1);
  }

  void body() {
    if (_done) return;
    const QByteArray chunk = _reply->readAll();
    if (chunk.isEmpty()) return;
    // Each non-empty chunk restarts the limit, so it bounds one pause (30 s by default) and not
    // the whole download.
    _silence.start();
    try {
      _consume(chunk);
    } catch (const UpdateError& e) {
      fail(e);
    } catch (const std::exception& e) {
      fail(UpdateError(UpdateError::other, QString::fromUtf8(e.what())));
    }
  }

  void finished() {
    if (_done) return;
    if (!_headRead) head();
    if (_done) return;
    // A body cut off by a network error fails here instead of counting as complete.
    if (_reply->error() != QNetworkReply::NoError) {
      return fail(UpdateError(UpdateError::other, _reply->errorString()));
    }
    if (!_consuming) return fail(other("De updateserver gaf geen antwoord."));
    // Takes what is still buffered; if the consumer throws on it, the read has already failed,
    // hence the check after it.
    body();
    if (_done) return;
    end();
    _promise.finish();
  }

  void fail(const UpdateError& error) {
    if (_done) return;
    // deleteLater() in end() keeps this object, and the promise in it, alive for the two calls
    // below.
    end();
    _promise.setException(error);
    _promise.finish();
  }

  // The read is over: the client goes, with any request still open.
  void end() {
    _done = true;
    _open.stop();
    _head.stop();
    _silence.stop();
    dropReply();
    deleteLater();
  }

  void dropReply() {
    if (!_reply) return;
    QNetworkReply* reply = _reply;
    // Cleared and disconnected before abort(), which can emit finished() at once and would
    // otherwise re-enter this read.
    _reply = nullptr;
    _consuming = false;
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
  }

  QList<QSslCertificate> _extraCa;
  UpdateTimeouts _timeouts;
  UpdateTransport::Consume _consume;
  QNetworkAccessManager _client;
  QTimer _open, _head, _silence;
  QPromise<void> _promise;
  QNetworkReply* _reply = nullptr;
  QUrl _address;
  int _hop = 0;
  bool _headRead = false;
  bool _consuming = false;
  bool _done = false;
};

}  // namespace

QFuture<void> HttpsUpdateTransport::read(const QUrl& address, Consume consume) {
  auto* read = new UpdateRead(_extraCa, _timeouts, std::move(consume));
  // Taken before request(), which can fail at once and end the read.
  QFuture<void> future = read->future();
  read->request(address, 0);
  return future;
}

}  // namespace folvane::app
