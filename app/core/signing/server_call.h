#pragma once
// One HTTPS request to the signing server on a QNetworkAccessManager, with
// the server's time limits: opening, the answer head after the request was
// sent, and silence while the body arrives; besides, the request as a whole
// must end within its own limit, and the answer's body may not pass the
// request's cap. Redirects are not followed.
// Failures before an answer become SigningApiExceptions without a status;
// an answer of any status is handed back.
#include <QByteArray>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace folvane::app {

struct ServerAnswer {
  int status = 0;
  QByteArray body;
  // The value of a response header (names compared without case), or null.
  QByteArray header(const QByteArray& name) const;
  QList<QPair<QByteArray, QByteArray>> headers;
};

class ServerCalls : public QObject {
  Q_OBJECT
 public:
  ServerCalls(int timeLimitMs, int wholeLimitMs, QObject* parent = nullptr);
  // Sends `method` with `body` (empty: none) and collects the whole answer,
  // at most `maxBytes` of it ("Het antwoord van de server is te groot.").
  QFuture<ServerAnswer> send(const QByteArray& method, QNetworkRequest request, const QByteArray& body,
                             qint64 maxBytes);
  // Drops every request in flight (each fails) and refuses new ones.
  void close();
  bool closed() const { return _closed; }

 private:
  QNetworkAccessManager _network;
  int _timeLimitMs;
  int _wholeLimitMs;
  bool _closed = false;
  QSet<QNetworkReply*> _inFlight;
};

}  // namespace folvane::app
