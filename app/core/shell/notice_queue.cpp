/*
 * Shows texts one at a time, driven by a single-shot timer whose timeout calls next. An empty
 * _current means nothing is showing, which is why show refuses empty texts.
 */
#include "core/shell/notice_queue.h"

#include <algorithm>

namespace folvane::app {

NoticeQueue::NoticeQueue(QObject* parent) : QObject(parent) {
  _timer.setSingleShot(true);
  _timer.setTimerType(Qt::PreciseTimer);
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

void NoticeQueue::restartShown() {
  if (!showing()) return;
  _remainingMs = kShowMs;
  run();
}

void NoticeQueue::setInView(bool inView) {
  if (inView == _inView) return;
  if (!inView && _timer.isActive()) {
    // Banks the unused time: hidden after 1500 ms, a notice has 2500 left.
    _remainingMs = std::max(0, _remainingMs - static_cast<int>(_since.elapsed()));
    _timer.stop();
  }
  _inView = inView;
  run();
  emit inViewChanged();
}

void NoticeQueue::next() {
  _current = _waiting.isEmpty() ? QString() : _waiting.takeFirst();
  _remainingMs = kShowMs;
  // run may return without restarting the timer, and the old countdown must not end the next
  // notice.
  _timer.stop();
  run();
  emit currentChanged();
}

void NoticeQueue::run() {
  if (!showing() || !_inView) return;
  _since.start();
  _timer.start(_remainingMs);
}

}  // namespace folvane::app
