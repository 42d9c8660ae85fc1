/*
 * Ties a time limit and a size cap to one running network reply: a timer and two of the reply's
 * signals lead to breached(), which aborts it. The reply is the parent, so the watcher lives no
 * longer than the reply it points to.
 */
#include "core/services/answer_bounds.h"

#include <QTimer>

namespace folvane::app {

AnswerBounds* AnswerBounds::attach(QNetworkReply* reply, qint64 maxBytes, int wholeMs) {
  return new AnswerBounds(reply, maxBytes, wholeMs);
}

AnswerBounds::AnswerBounds(QNetworkReply* reply, qint64 maxBytes, int wholeMs)
    : QObject(reply), _reply(reply), _maxBytes(maxBytes) {
  if (wholeMs > 0) {
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] { breached(Breach::tooSlow); });
    connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(wholeMs);
  }
  connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
    bool known = false;
    const qint64 declared = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && declared > _maxBytes) breached(Breach::tooLarge);
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
    if (received > _maxBytes) breached(Breach::tooLarge);
  });
}

void AnswerBounds::breached(Breach why) {
  if (_breach != Breach::none || _reply->isFinished()) return;
  // Set before the abort, which makes the reply emit finished(), where its owner reads the reason.
  _breach = why;
  _reply->abort();
}

}  // namespace folvane::app
