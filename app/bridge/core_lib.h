// The application's entry to the core library: loads libfolvane_core.so by
// absolute path, checks that it was built for the same bridge interface,
// hands it the runtime's post function and keeps the call handler.
#pragma once

#include <QFuture>
#include <QString>
#include <memory>
#include <type_traits>

#include "bridge/core_exports.h"
#include "bridge/core_lib_api.h"
#include "bridge/future_util.h"

namespace folvane::app {

class CoreLib {
 public:
  static CoreLib& instance();

  // Loads and checks the library (see coreLibraryPath) and builds the
  // initialised state. Called once at start-up, before any bridge function;
  // the future fails with BridgeError when the library cannot be loaded,
  // its content hash differs, or the bridge is already initialised.
  QFuture<void> init();
  // The same with exports already bound (a library loaded elsewhere, or a
  // stand-in core in tests).
  QFuture<void> initWith(const CoreExports& exports, const QString& description);

  bool isInitialized() const { return api_ != nullptr; }
  // The call handler. Throws BridgeError when init has not finished.
  CoreLibApi& api();
  static BridgeError notInitialisedError();
  // How the library was found: "geladen uit <path>" and where the folder came
  // from; empty before init.
  const QString& loadDescription() const { return description_; }

 private:
  CoreLib() = default;
  void ensureUninitialised() const;
  void initialise(const CoreExports& exports, const QString& description);

  std::unique_ptr<CoreLibApi> api_;
  QString description_;
};

namespace detail {
template <class T>
struct FutureValue {
  static constexpr bool isFuture = false;
};
template <class T>
struct FutureValue<QFuture<T>> {
  static constexpr bool isFuture = true;
  using type = T;
};
}  // namespace detail

// Runs `call` with the initialised call handler. Before CoreLib::init has
// finished an asynchronous call returns a future failed with the state
// error, and a synchronous call throws it.
template <class Call>
auto callCore(Call&& call) {
  using Result = std::invoke_result_t<Call, CoreLibApi&>;
  if constexpr (detail::FutureValue<Result>::isFuture) {
    if (!CoreLib::instance().isInitialized()) {
      return failedFuture<typename detail::FutureValue<Result>::type>(CoreLib::notInitialisedError());
    }
  }
  return call(CoreLib::instance().api());
}

}  // namespace folvane::app
