// Sequences of asynchronous steps written as coroutines. A function that
// returns Async<T> may `co_await` any QFuture; it resumes on the GUI thread
// once that future has finished, and `co_await` hands back its result or
// throws its failure (a cancelled future without a result throws "afgebroken").
// The function's own future finishes with what it returns or throws.
//
// A member function of a QObject is bound to its object: should the object be
// destroyed, or report disposed() while the coroutine waits, the coroutine
// is dropped at that wait instead of resuming (its future is cancelled), so a
// continuation never acts on a dead or disposed object.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/async/user_error.h"

namespace folvane::app {

template <class T>
class Async;

namespace async_detail {

// Whether the coroutine's object is gone or disposed.
using GoneTest = std::function<bool()>;

template <class X>
GoneTest goneTestFor(X& x) {
  using Plain = std::remove_cvref_t<X>;
  if constexpr (std::is_pointer_v<Plain>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<Plain>>;
    if constexpr (std::is_base_of_v<QObject, Pointee>) {
      if (!x) return {};
      return goneTestFor(*x);
    } else {
      return {};
    }
  } else if constexpr (std::is_base_of_v<QObject, Plain>) {
    QPointer<const QObject> guard(&x);
    const Plain* object = &x;
    if constexpr (requires { object->disposed(); }) {
      return [guard, object] { return !guard || object->disposed(); };
    } else {
      return [guard] { return !guard; };
    }
  } else {
    return {};
  }
}

template <class U>
class FutureAwaiter {
 public:
  FutureAwaiter(QFuture<U> future, GoneTest gone) : future_(std::move(future)), gone_(std::move(gone)) {}

  bool await_ready() const { return future_.isFinished(); }

  void await_suspend(std::coroutine_handle<> handle) {
    auto* watcher = new QFutureWatcher<U>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle, gone = gone_] {
      watcher->deleteLater();
      if (gone && gone()) {
        handle.destroy();
      } else {
        handle.resume();
      }
    });
    watcher->setFuture(future_);
  }

  U await_resume() {
    future_.waitForFinished();  // rethrows the future's failure
    if (future_.isCanceled() && future_.resultCount() == 0) throw UserError(QStringLiteral("afgebroken"));
    if constexpr (!std::is_void_v<U>) return future_.result();
  }

 private:
  QFuture<U> future_;
  GoneTest gone_;
};

template <class T>
struct PromiseBase {
  QPromise<T> promise;
  GoneTest gone;

  PromiseBase() { promise.start(); }
  template <class First, class... Rest>
  explicit PromiseBase(First& first, Rest&...) : gone(goneTestFor(first)) {
    promise.start();
  }

  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() {
    promise.setException(std::current_exception());
    promise.finish();
  }
  template <class U>
  FutureAwaiter<U> await_transform(QFuture<U> future) {
    return FutureAwaiter<U>(std::move(future), gone);
  }
  template <class U>
  FutureAwaiter<U> await_transform(Async<U> task) {
    return FutureAwaiter<U>(task.future(), gone);
  }
};

template <class T>
struct Promise : PromiseBase<T> {
  using PromiseBase<T>::PromiseBase;
  Async<T> get_return_object();
  template <class V>
  void return_value(V&& value) {
    this->promise.addResult(std::forward<V>(value));
    this->promise.finish();
  }
};

template <>
struct Promise<void> : PromiseBase<void> {
  using PromiseBase<void>::PromiseBase;
  Async<void> get_return_object();
  void return_void() { promise.finish(); }
};

}  // namespace async_detail

template <class T>
class Async {
 public:
  using promise_type = async_detail::Promise<T>;
  explicit Async(QFuture<T> future) : future_(std::move(future)) {}
  QFuture<T> future() const { return future_; }
  operator QFuture<T>() const { return future_; }

 private:
  QFuture<T> future_;
};

namespace async_detail {
template <class T>
Async<T> Promise<T>::get_return_object() {
  return Async<T>(this->promise.future());
}
inline Async<void> Promise<void>::get_return_object() { return Async<void>(promise.future()); }
}  // namespace async_detail

// A future that has already failed with `error`.
template <class T, class E>
QFuture<T> refusedWith(const E& error) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.setException(std::make_exception_ptr(error));
  promise.finish();
  return future;
}

// A future that has already succeeded.
template <class T>
QFuture<std::decay_t<T>> readyFuture(T&& value) {
  QPromise<std::decay_t<T>> promise;
  QFuture<std::decay_t<T>> future = promise.future();
  promise.start();
  promise.addResult(std::forward<T>(value));
  promise.finish();
  return future;
}

inline QFuture<void> readyFuture() {
  QPromise<void> promise;
  QFuture<void> future = promise.future();
  promise.start();
  promise.finish();
  return future;
}

}  // namespace folvane::app
