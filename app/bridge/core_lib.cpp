/*
 * Sets up the single bridge to the core and hands out its call handler. Both ways in lead to
 * initialise(), which compares the interface hash, connects the core to the UI runtime and stores
 * the handler last. BridgeErrors on the way become failed futures, whereas api() throws.
 */
#include "bridge/core_lib.h"

#include "bridge/future_util.h"
#include "bridge/ui_runtime.h"
#include "folvane/bridge/function_table.h"

namespace folvane::app {

CoreLib& CoreLib::instance() {
  static CoreLib lib;
  return lib;
}

QFuture<void> CoreLib::init() {
  try {
    // initialise() repeats this check for initWith(); here it stops a second init() before the
    // library is opened again.
    ensureUninitialised();
    const LoadedCore core = loadCoreLibrary(coreLibraryPath());
    initialise(core.exports, core.description);
    return finishedFuture();
  } catch (const BridgeError& e) {
    return failedFuture(e);
  }
}

QFuture<void> CoreLib::initWith(const CoreExports& exports, const QString& description) {
  try {
    initialise(exports, description);
    return finishedFuture();
  } catch (const BridgeError& e) {
    return failedFuture(e);
  }
}

void CoreLib::ensureUninitialised() const {
  if (isInitialized()) {
    throw BridgeError::state(QStringLiteral("De brug met de kern mag niet twee keer worden ingericht"));
  }
}

void CoreLib::initialise(const CoreExports& exports, const QString& description) {
  ensureUninitialised();
  // The hash is compared before any other export is called, so a core with another interface is
  // never given the post function.
  const std::int32_t hash = exports.content_hash();
  if (hash != bridge::kContentHash) {
    throw BridgeError::state(
        QStringLiteral("De kernbibliotheek past niet bij de applicatie: inhoudshash van de applicatie %1, van de "
                       "bibliotheek %2. De twee kanten lopen niet gelijk; bouw ze samen opnieuw (%3)")
            .arg(bridge::kContentHash)
            .arg(hash)
            .arg(description));
  }
  auto api = std::make_unique<CoreLibApi>(exports);
  exports.store_post_function(&UiRuntime::post);
  exports.init_post_api(UiRuntime::nativeApi());
  UiRuntime::registerShutdownCallback(exports.create_shutdown_callback());
  // A non-null api_ is what isInitialized() reports, so it is set only after the steps above have
  // succeeded; a failure before this leaves the bridge uninitialised.
  api_ = std::move(api);
  description_ = description;
}

BridgeError CoreLib::notInitialisedError() {
  return BridgeError::state(QStringLiteral("De brug met de kern is nog niet ingericht: wacht eerst CoreLib::init() af"));
}

CoreLibApi& CoreLib::api() {
  if (!api_) throw notInitialisedError();
  return *api_;
}

}  // namespace folvane::app
