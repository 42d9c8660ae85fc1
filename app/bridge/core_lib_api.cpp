/*
 * Carries encoded arguments to the core, either with a port for a later reply or for a result at
 * once. In both cases the buffer is finished before the dispatch, which passes the vector to the
 * core; if encoding throws, the buffer's destructor returns it.
 */
#include "bridge/core_lib_api.h"

namespace folvane::app {
namespace {

// callAsync() catches only BridgeError, so other encoding failures are converted to reach the
// caller through the future.
BridgeError asBridgeError(const std::exception& e) {
  if (const auto* bridge = dynamic_cast<const BridgeError*>(&e)) return *bridge;
  return BridgeError::state(QStringLiteral("Argumenten konden niet worden geschreven: %1").arg(QString::fromUtf8(e.what())));
}

}  // namespace

std::size_t CoreLibApi::SyncResult::size() const {
  if (result_.len < 0) {
    throw BridgeError::malformed(QStringLiteral("Synchroon antwoord met negatieve lengte %1").arg(result_.len));
  }
  return static_cast<std::size_t>(result_.len);
}

void CoreLibApi::dispatchAsync(int id, const Encoder& encode, UiRuntime::ReplyHandler handler,
                               UiRuntime::Delivery delivery) {
  ArgumentBuffer::Message message{};
  try {
    ArgumentBuffer buffer(exports_.vec_new, exports_.vec_resize);
    encode(buffer);
    message = buffer.finish();
  } catch (const std::exception& e) {
    throw asBridgeError(e);
  }
  // The port is opened only after encoding succeeded, so a failed write leaves no port waiting for
  // a reply.
  const std::int64_t port = UiRuntime::instance().openPort(std::move(handler), delivery);
  exports_.dispatch_async(id, port, message.ptr, message.capacity, message.written);
}

CoreSyncResult CoreLibApi::dispatchSync(int id, const Encoder& encode) {
  try {
    ArgumentBuffer buffer(exports_.vec_new, exports_.vec_resize);
    encode(buffer);
    const ArgumentBuffer::Message message = buffer.finish();
    return exports_.dispatch_sync(id, message.ptr, message.capacity, message.written);
  } catch (const BridgeError& e) {
    // A panic passes unchanged; wrapping its text again would nest one "PanicException(" inside
    // another.
    if (e.kind() == BridgeError::Kind::Panic) throw;
    throw BridgeError::panic(QStringLiteral("EXECUTE_SYNC_ABORT ") + e.text());
  } catch (const std::exception& e) {
    throw BridgeError::panic(QStringLiteral("EXECUTE_SYNC_ABORT ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace folvane::app
