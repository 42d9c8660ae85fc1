/*
 * Each request queues an unresolved promise that answer() or fail() settles oldest first, unless
 * autoAnswer is set, in which case it finishes at once and nothing is queued.
 */
#pragma once
// A presence check the test answers by hand; it counts its questions.
#include <QList>

#include "core/async/shared_promise.h"
#include "core/signatures/user_presence.h"
#include "support/await.h"

namespace folvane::app::test {

class FakePresence : public UserPresence {
 public:
  QFuture<bool> available() override { return succeeded(setUp); }
  QFuture<bool> request(const QString& reason) override {
    reasons.append(reason);
    if (autoAnswer) return succeeded(*autoAnswer);
    pending.append(SharedPromise<bool>());
    return pending.last().future();
  }
  void answer(bool yes) {
    // The assertion leaves the function on failure, so answering with no open question fails the
    // test before takeFirst() can run on an empty list.
    ASSERT_FALSE(pending.isEmpty());
    pending.takeFirst().resolve(yes);
  }
  template <typename E>
  void fail(const E& error) {
    ASSERT_FALSE(pending.isEmpty());
    pending.takeFirst().fail(error);
  }

  bool setUp = true;
  std::optional<bool> autoAnswer;
  QStringList reasons;
  QList<SharedPromise<bool>> pending;
};

}  // namespace folvane::app::test
