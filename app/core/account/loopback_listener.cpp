/*
 * Serves the browser's redirect over plain sockets until the owner closes it. listen binds the
 * servers, accept gives each connection an idle timer, and read gathers bytes per socket until the
 * request head is complete. answer then replies and starts the disconnect, and the first hit is
 * also emitted as a signal. The socket property "answering" is shared by answer, read and close:
 * it marks connections whose reply is on its way.
 */
#include "core/account/loopback_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace folvane::app {

LoopbackListener::LoopbackListener(QObject* parent) : QObject(parent) {}

LoopbackListener::~LoopbackListener() { close(); }

bool LoopbackListener::listen(quint16 port) {
  _ipv4 = new QTcpServer(this);
  if (!_ipv4->listen(QHostAddress::LocalHost, port)) {
    delete _ipv4;
    _ipv4 = nullptr;
    return false;
  }
  connect(_ipv4, &QTcpServer::newConnection, this, [this] { accept(_ipv4); });
  _ipv6 = new QTcpServer(this);
  // The second server can bind only after the first, because the system's choice of port is known
  // by then. Failure here leaves IPv4 alone and still counts as success.
  if (_ipv6->listen(QHostAddress::LocalHostIPv6, _ipv4->serverPort())) {
    connect(_ipv6, &QTcpServer::newConnection, this, [this] { accept(_ipv6); });
  } else {
    delete _ipv6;
    _ipv6 = nullptr;
  }
  return true;
}

quint16 LoopbackListener::port() const { return _ipv4 ? _ipv4->serverPort() : 0; }

bool LoopbackListener::onIpv6() const { return _ipv6 && _ipv6->isListening(); }

void LoopbackListener::close() {
  if (_ipv4) _ipv4->close();
  if (_ipv6) _ipv6->close();
  for (const auto& socket : std::as_const(_connections)) {
    if (!socket) continue;
    if (socket->property("answering").toBool()) {
      // The page goes out first; the socket outlives the listener briefly.
      socket->setParent(nullptr);
      QTimer::singleShot(5000, socket, [s = socket.data()] {
        s->abort();
        s->deleteLater();
      });
    } else {
      socket->abort();
      socket->deleteLater();
    }
  }
  _connections.clear();
  _buffers.clear();
}

void LoopbackListener::accept(QTcpServer* server) {
  while (server->hasPendingConnections()) {
    QTcpSocket* socket = server->nextPendingConnection();
    _connections.append(socket);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(_idleMs);
    connect(idle, &QTimer::timeout, socket, [this, socket] {
      _buffers.remove(socket);
      socket->abort();
      socket->deleteLater();
    });
    idle->start();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
      idle->start();
      read(socket);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { _buffers.remove(socket); });
    // Bytes may have arrived before readyRead was connected, and no further signal need come for
    // them.
    if (socket->bytesAvailable() > 0) read(socket);
  }
}

void LoopbackListener::read(QTcpSocket* socket) {
  if (socket->property("answering").toBool()) {
    socket->readAll();
    return;
  }
  QByteArray& buffer = _buffers[socket];
  // Reads at most 8197 bytes in total, just enough to notice a head over the limit. With 8192
  // buffered, 5 more are taken.
  buffer += socket->read(kMaxHead + 4 - buffer.size() + 1);
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) {
    if (buffer.size() > kMaxHead) {
      _buffers.remove(socket);
      socket->abort();
      socket->deleteLater();
    }
    return;
  }
  if (end + 4 > kMaxHead) {
    _buffers.remove(socket);
    socket->abort();
    socket->deleteLater();
    return;
  }
  const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
  // `buffer` refers into the hash and is invalid from here on; the request line was copied out
  // before.
  _buffers.remove(socket);
  const QList<QByteArray> parts = line.split(' ');
  const QByteArray target = parts.value(1);
  // Only the origin form ("/path?query") is ours to read.
  QString path;
  QString query;
  if (target.startsWith('/')) {
    const qsizetype mark = target.indexOf('?');
    path = QString::fromLatin1(mark < 0 ? target : target.left(mark));
    // In a query '+' stands for a space, which QUrlQuery does not decode. Replacing it before the
    // percent decoding keeps "%2B" a plus: "a+b%2Bc" becomes "a b+c".
    query = mark < 0 ? QString() : QString::fromLatin1(target.mid(mark + 1)).replace(u'+', u' ');
  }
  QMap<QString, QString> parameters;
  for (const auto& [key, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded)) parameters.insert(key, value);
  const bool isHit = path == QStringLiteral("/") &&
                     (parameters.contains(QStringLiteral("code")) || parameters.contains(QStringLiteral("error")));
  if (!isHit) {
    // Other requests, such as one for "/favicon.ico", get a 404 and leave the listener waiting.
    answer(socket, 404, {});
    return;
  }
  answer(socket, 200, resultPage(parameters.contains(QStringLiteral("code"))));
  // A repeated redirect still gets its page, but the signal goes out once.
  if (_hit) return;
  _hit = true;
  emit hit(parameters);
}

void LoopbackListener::answer(QTcpSocket* socket, int status, const QByteArray& body) {
  // Set before writing, so later bytes are discarded and close() spares this socket.
  // disconnectFromHost waits until the written data has gone out.
  socket->setProperty("answering", true);
  QByteArray head = status == 200 ? QByteArrayLiteral("HTTP/1.1 200 OK\r\n") : QByteArrayLiteral("HTTP/1.1 404 Not Found\r\n");
  head += "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nContent-Length: " +
          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  socket->write(head + body);
  socket->disconnectFromHost();
}

// The page depends on `success` alone; no text from the request enters the HTML.
QByteArray LoopbackListener::resultPage(bool success) {
  const QByteArray heading = success ? QByteArrayLiteral("Je bent aangemeld") : QByteArrayLiteral("Aanmelden is niet gelukt");
  const QByteArray paragraph = success ? QByteArrayLiteral("Je kunt dit venster sluiten en teruggaan naar Folvane.")
                                       : QByteArrayLiteral("Ga terug naar Folvane voor meer uitleg.");
  return QByteArrayLiteral(
             "<!doctype html>\n<html lang=\"nl\"><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<title>Folvane</title><style>"
             "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
             "font-family:system-ui,-apple-system,\"Segoe UI\",sans-serif;color:#111;background:#f6f6f4}"
             "main{max-width:26rem;padding:2rem;text-align:center}h1{font-size:1.3rem}"
             "</style></head><body><main><h1>") +
         heading + QByteArrayLiteral("</h1><p>") + paragraph + QByteArrayLiteral("</p></main></body></html>\n");
}

}  // namespace folvane::app
