#pragma once
// A scriptable HTTPS server on 127.0.0.1 (port chosen by the system) with the
// test certificates: it logs every request as it came (method, path, query,
// headers, body, raw bytes) and answers from a queue of scripted responses,
// else from a handler, else with 404. Every answer closes its connection.
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <functional>

#include "support/test_certificates.h"

namespace folvane::app::test {

struct RecordedRequest {
  QByteArray method;
  QString path;
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;  // names as sent
  QByteArray body;
  QByteArray raw;

  // The first header of that name (case-insensitive), or empty.
  QByteArray header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
      if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
  }
  // The body as a form (application/x-www-form-urlencoded), in its order.
  QList<QPair<QString, QString>> form() const {
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text)).queryItems(QUrl::FullyDecoded);
  }
};

struct ScriptedResponse {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  int delayMs = 0;      // wait this long before answering
  bool drop = false;    // close the connection without an answer
  // Send the head and this many bytes of the body, then nothing more while
  // the connection stays open (-1: the whole answer).
  qsizetype stallAfter = -1;
  // Send the head and this many bytes of the body, then close the
  // connection (-1: the whole answer).
  qsizetype cutAfter = -1;
  // Send the head without a length (or with `declaredLength` when set),
  // then the body again every trickleMs, without end, until the client
  // closes the connection (0: an ordinary answer).
  int trickleMs = 0;
  qint64 declaredLength = -1;

  // A server that keeps sending `chunk` every `everyMs`.
  static ScriptedResponse endless(const QByteArray& contentType, const QByteArray& chunk, int everyMs,
                                  qint64 declaredLength = -1) {
    ScriptedResponse r{200, {{"Content-Type", contentType}}, chunk};
    r.trickleMs = everyMs;
    r.declaredLength = declaredLength;
    return r;
  }

  static ScriptedResponse json(int status, const QByteArray& body) {
    return {status, {{"Content-Type", "application/json; charset=utf-8"}}, body};
  }
  static ScriptedResponse text(int status, const QByteArray& contentType, const QByteArray& body) {
    return {status, {{"Content-Type", contentType}}, body};
  }
};

class FakeHttpsServer {
 public:
  using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

  explicit FakeHttpsServer(const TestCertificates& certificates = TestCertificates::shared())
      : FakeHttpsServer(certificates.certificate(), certificates.key()) {}
  // A server presenting another certificate (say, one for another host).
  FakeHttpsServer(const QSslCertificate& certificate, const QSslKey& key) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server.setSslConfiguration(tls);
    QObject::connect(&_server, &QTcpServer::pendingConnectionAvailable, &_context, [this] { accept(); });
    QObject::connect(&_server, &QSslServer::errorOccurred, &_context,
                     [this](QSslSocket*, QAbstractSocket::SocketError) { ++_handshakeFailures; });
  }

  // Listens on 127.0.0.1, port 0.
  bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
  quint16 port() const { return _server.serverPort(); }
  // "https://127.0.0.1:<port>"
  QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }
  void close() { _server.close(); }

  // Answered in order, before the handler is asked.
  void enqueue(ScriptedResponse response) { _queue.push_back(std::move(response)); }
  void setHandler(Handler handler) { _handler = std::move(handler); }

  const QList<RecordedRequest>& requests() const { return _requests; }
  void clearRequests() { _requests.clear(); }
  // Connections that failed the TLS handshake (an untrusted client aborts).
  int handshakeFailures() const { return _handshakeFailures; }
  // Endless answers started (ScriptedResponse::trickleMs).
  int endlessAnswers() const { return _endlessAnswers; }

 private:
  void accept() {
    while (_server.hasPendingConnections()) {
      auto* socket = qobject_cast<QSslSocket*>(_server.nextPendingConnection());
      if (!socket) continue;
      QObject::connect(socket, &QSslSocket::readyRead, &_context, [this, socket] { readFrom(socket); });
      QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
      readFrom(socket);
    }
  }

  void readFrom(QSslSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    const QUrl target(QString::fromLatin1(start.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed();
      const QByteArray value = line.mid(colon + 1).trimmed();
      request.headers.append({name, value});
      if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
    }
    if (buffer.size() < headEnd + 4 + length) return;
    request.body = buffer.mid(headEnd + 4, length);
    request.raw = buffer.left(headEnd + 4 + length);
    buffer.remove(0, headEnd + 4 + length);
    _requests.append(request);
    ScriptedResponse response;
    if (!_queue.empty()) {
      response = std::move(_queue.front());
      _queue.pop_front();
    } else if (_handler) {
      response = _handler(request);
    } else {
      response = ScriptedResponse::text(404, "text/plain", {});
    }
    QPointer<QSslSocket> guarded(socket);
    const auto answer = [this, guarded, response] {
      if (!guarded) return;
      _buffers.remove(guarded.data());
      if (response.trickleMs > 0) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        if (response.declaredLength >= 0) head += "Content-Length: " + QByteArray::number(response.declaredLength) + "\r\n";
        guarded->write(head + "Connection: close\r\n\r\n");
        auto* pump = new QTimer(guarded.data());
        QObject::connect(pump, &QTimer::timeout, guarded.data(), [guarded, body = response.body] {
          if (guarded && guarded->bytesToWrite() < 4 * body.size() + 65536) guarded->write(body);
        });
        pump->start(response.trickleMs);
        ++_endlessAnswers;
        return;
      }
      if (response.stallAfter >= 0) {
        const QByteArray whole = encode(response);
        guarded->write(whole.left(whole.size() - response.body.size() + response.stallAfter));
        return;
      }
      if (response.cutAfter >= 0) {
        const QByteArray whole = encode(response);
        guarded->write(whole.left(whole.size() - response.body.size() + response.cutAfter));
        guarded->disconnectFromHost();
        return;
      }
      if (!response.drop) guarded->write(encode(response));
      guarded->disconnectFromHost();
    };
    if (response.delayMs > 0) {
      QTimer::singleShot(response.delayMs, &_context, answer);
    } else {
      answer();
    }
  }

  static QByteArray encode(const ScriptedResponse& response) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    return out + response.body;
  }

  QObject _context;
  QSslServer _server;
  std::deque<ScriptedResponse> _queue;
  Handler _handler;
  QList<RecordedRequest> _requests;
  QHash<QSslSocket*, QByteArray> _buffers;
  int _handshakeFailures = 0;
  int _endlessAnswers = 0;
};

}  // namespace folvane::app::test
