#pragma once
// A promise that callbacks can share by value: settled once (later settles
// are ignored), its future handed out to any number of waiters.
#include <QFuture>
#include <QPromise>
#include <exception>
#include <memory>
#include <type_traits>

namespace folvane::app {

template <typename T>
class SharedPromise {
 public:
  SharedPromise() : _promise(std::make_shared<QPromise<T>>()) { _promise->start(); }

  QFuture<T> future() const { return _promise->future(); }
  bool settled() const { return _promise->future().isFinished(); }

  template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
  void resolve(U value) const {
    if (settled()) return;
    _promise->addResult(std::move(value));
    _promise->finish();
  }
  template <typename U = T, typename = std::enable_if_t<std::is_void_v<U>>>
  void resolve() const {
    if (settled()) return;
    _promise->finish();
  }
  void fail(std::exception_ptr failure) const {
    if (settled()) return;
    _promise->setException(failure);
    _promise->finish();
  }
  template <typename E>
  void fail(const E& error) const {
    fail(std::make_exception_ptr(error));
  }

 private:
  std::shared_ptr<QPromise<T>> _promise;
};

}  // namespace folvane::app
