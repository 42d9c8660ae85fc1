#pragma once
// The one-shot HTTP listener that receives the browser's redirect after
// sign-in: 127.0.0.1 on a port the system chooses, and ::1 on the same port
// when that can be bound. Our own small HTTP reader: the request head may be
// at most 8 KiB, a connection idle for 10 seconds is dropped. Every request
// gets an answer and its connection is closed; only "/" with a "code" or an
// "error" parameter is a hit, and only the first hit is reported.
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace folvane::app {

class LoopbackListener : public QObject {
  Q_OBJECT

 public:
  explicit LoopbackListener(QObject* parent = nullptr);
  ~LoopbackListener() override;

  // False when not even 127.0.0.1 could be bound. `port` 0 lets the system
  // choose.
  bool listen(quint16 port = 0);
  quint16 port() const;
  bool onIpv6() const;
  // Stops both listeners and drops open connections (an answer already
  // being written is finished first).
  void close();

  void setIdleLimit(int ms) { _idleMs = ms; }

  static constexpr int kMaxHead = 8 * 1024;
  // The result page (success when the query had "code").
  static QByteArray resultPage(bool success);

 signals:
  void hit(const QMap<QString, QString>& parameters);

 private:
  void accept(QTcpServer* server);
  void read(QTcpSocket* socket);
  void answer(QTcpSocket* socket, int status, const QByteArray& body);

  QTcpServer* _ipv4 = nullptr;
  QTcpServer* _ipv6 = nullptr;
  QList<QPointer<QTcpSocket>> _connections;
  QHash<QTcpSocket*, QByteArray> _buffers;
  int _idleMs = 10000;
  bool _hit = false;
};

}  // namespace folvane::app
