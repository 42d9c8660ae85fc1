#pragma once
// Bounds on one server answer: the whole request (sending, waiting and
// reading) must end within a time limit that no arriving data extends, and
// the answer's body may not pass a size cap. A body whose declared length
// passes the cap is refused as soon as the head arrives. A breach aborts the
// reply; the reply's owner asks breach() in its finished handler.
#include <QNetworkReply>
#include <QObject>

namespace folvane::app {

// A JSON answer of any service: a few MiB at most.
constexpr qint64 kMaxJsonAnswerBytes = qint64(4) << 20;

class AnswerBounds : public QObject {
  Q_OBJECT
 public:
  enum class Breach { none, tooLarge, tooSlow };

  // Bounds `reply` (which owns the result); `wholeMs` <= 0 sets no time limit.
  static AnswerBounds* attach(QNetworkReply* reply, qint64 maxBytes, int wholeMs);

  Breach breach() const { return _breach; }

 private:
  AnswerBounds(QNetworkReply* reply, qint64 maxBytes, int wholeMs);
  void breached(Breach why);

  QNetworkReply* _reply;
  qint64 _maxBytes;
  Breach _breach = Breach::none;
};

}  // namespace folvane::app
