/*
 * Queues notice texts behind a mutex until take() empties the list.
 */
#include "core/settings/set_aside_notices.h"

#include <QMutexLocker>

namespace folvane::app {

SetAsideNotices& SetAsideNotices::instance() {
  static SetAsideNotices notices;
  return notices;
}

void SetAsideNotices::add(const QString& text) {
  {
    QMutexLocker lock(&mutex_);
    texts_.append(text);
  }
  // Emitted after the lock is released: a directly connected slot may call take(), and QMutex is
  // not recursive.
  emit added();
}

QStringList SetAsideNotices::take() {
  QMutexLocker lock(&mutex_);
  return std::exchange(texts_, {});
}

}  // namespace folvane::app
