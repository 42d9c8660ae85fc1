#include "core/shell/notice_queue.h"

namespace folvane::app {

NoticeQueue::NoticeQueue(QObject* parent) : QObject(parent) {
  _timer.setSingleShot(true);
  _timer.setInterval(kShowMs);
  connect(&_timer, &QTimer::timeout, this, &NoticeQueue::next);
}

void NoticeQueue::show(const QString& text) {
  if (text.isEmpty()) return;
  _waiting.append(text);
  if (!showing()) next();
}

void NoticeQueue::dismiss() {
  if (showing()) next();
}

void NoticeQueue::next() {
  _current = _waiting.isEmpty() ? QString() : _waiting.takeFirst();
  if (showing()) _timer.start();
  emit currentChanged();
}

}  // namespace folvane::app
