// The call handler of the bridge: one asynchronous and one synchronous way of
// calling a numbered function, and one method per bridge function that the
// application calls (coreApi + module + function, generated from the shared
// function table). The typed calls in bridge/api/ are thin fronts over these.
#pragma once

#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>
#include <type_traits>

#include "bridge/app_values.h"
#include "bridge/argument_buffer.h"
#include "bridge/bridge_error.h"
#include "bridge/core_exports.h"
#include "bridge/reply_decoder.h"
#include "bridge/ui_runtime.h"
#include "folvane/bridge/function_table.h"

namespace folvane::app {

// Expands to 1 for the application method `none` (functions the
// application never calls), else to 0.
#define FOLVANE_APP_CAT_(a, b) a##b
#define FOLVANE_APP_CAT(a, b) FOLVANE_APP_CAT_(a, b)
#define FOLVANE_APP_SECOND_(a, b, ...) b
#define FOLVANE_APP_SECOND(...) FOLVANE_APP_SECOND_(__VA_ARGS__, )
#define FOLVANE_APP_NONE_none ~, 1
#define FOLVANE_APP_IS_NONE(app) FOLVANE_APP_SECOND(FOLVANE_APP_CAT(FOLVANE_APP_NONE_, app), 0)

class CoreLibApi {
 public:
  explicit CoreLibApi(const CoreExports& exports) : exports_(exports) {}

  const CoreExports& exports() const { return exports_; }

  // Calls bridge function Id with its arguments in table order. An
  // asynchronous function returns a QFuture that completes on the GUI thread
  // and fails with BridgeError; an argument that cannot be written fails it
  // at once, before anything is sent. A synchronous function returns its
  // value and throws BridgeError.
  template <int Id, class... A>
  auto call(const A&... args) {
    using F = bridge::Fn<Id>;
    using R = typename F::Result;
    if constexpr (F::mode == bridge::Mode::Async) {
      return callAsync<Id>(UiRuntime::Delivery::GuiThread, args...);
    } else {
      const Encoder encode = [&](ArgumentBuffer& b) { wire::putArgs<typename F::Args>(b, args...); };
      const SyncResult result(exports_.free_sync_result, dispatchSync(Id, encode));
      return decodeReply<R>(result.data(), result.size(), F::can_fail);
    }
  }

  // An asynchronous call whose future completes on the core's thread that
  // answers it (continuations made with QtFuture::Launch::Sync run there),
  // so that a caller can start its next call without a turn of the GUI
  // thread. May be called from any thread.
  template <int Id, class... A>
  auto callAnsweredOnCoreThread(const A&... args) {
    static_assert(bridge::Fn<Id>::mode == bridge::Mode::Async, "only asynchronous calls are answered later");
    return callAsync<Id>(UiRuntime::Delivery::PostingThread, args...);
  }

#define FOLVANE_APP_METHOD_0(ID, APP) \
  template <class... A>               \
  auto APP(const A&... args) {        \
    return call<ID>(args...);         \
  }
#define FOLVANE_APP_METHOD_1(ID, APP)
#define FOLVANE_APP_METHOD(ID, NAME, APP, MODE, FAILS, RESULT, ...) \
  FOLVANE_APP_CAT(FOLVANE_APP_METHOD_, FOLVANE_APP_IS_NONE(APP))(ID, APP)
  FOLVANE_BRIDGE_FUNCTIONS(FOLVANE_APP_METHOD)
#undef FOLVANE_APP_METHOD
#undef FOLVANE_APP_METHOD_0
#undef FOLVANE_APP_METHOD_1

 private:
  using Encoder = std::function<void(ArgumentBuffer&)>;

  // A synchronous result, handed back to the core when it goes, whether
  // decoding succeeded or not.
  class SyncResult {
   public:
    SyncResult(decltype(&core_free_sync_result) free, CoreSyncResult result) : free_(free), result_(result) {}
    SyncResult(const SyncResult&) = delete;
    SyncResult& operator=(const SyncResult&) = delete;
    ~SyncResult() { free_(result_); }
    const std::uint8_t* data() const { return result_.ptr; }
    std::size_t size() const;  // throws BridgeError for a negative length

   private:
    decltype(&core_free_sync_result) free_;
    CoreSyncResult result_;
  };

  template <class R, class T>
  static void complete(QPromise<T>& promise, const std::uint8_t* data, std::size_t size, bool canFail) {
    try {
      if constexpr (std::is_void_v<T>) {
        decodeReply<R>(data, size, canFail);
      } else {
        promise.addResult(decodeReply<R>(data, size, canFail));
      }
    } catch (const BridgeError& e) {
      promise.setException(e);
    }
    promise.finish();
  }

  template <int Id, class... A>
  auto callAsync(UiRuntime::Delivery delivery, const A&... args) {
    using F = bridge::Fn<Id>;
    using R = typename F::Result;
    using T = wire::AppResultT<R>;
    const Encoder encode = [&](ArgumentBuffer& b) { wire::putArgs<typename F::Args>(b, args...); };
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    try {
      dispatchAsync(
          Id, encode,
          [promise](const std::uint8_t* data, std::size_t size) { complete<R>(*promise, data, size, F::can_fail); },
          delivery);
    } catch (const BridgeError& e) {
      promise->setException(e);
      promise->finish();
    }
    return future;
  }

  // Writes the arguments and dispatches; the reply reaches `handler` where
  // `delivery` says. Throws BridgeError when the arguments cannot be written.
  void dispatchAsync(int id, const Encoder& encode, UiRuntime::ReplyHandler handler, UiRuntime::Delivery delivery);
  // Writes the arguments and runs the call on this thread. A failure on the
  // way becomes a panic whose text starts with "EXECUTE_SYNC_ABORT ".
  CoreSyncResult dispatchSync(int id, const Encoder& encode);

  CoreExports exports_;
};

}  // namespace folvane::app
