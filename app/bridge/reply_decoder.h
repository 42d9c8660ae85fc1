// Decoding of one reply frame: an action byte, then the payload.
//   0 value: the result is read from the next byte; bytes after it are ignored
//   1 error: the core's text, for functions that can fail
//   2 end of stream: never sent, a failure
//   3 panic: the core's failure text
// Any failure is thrown as BridgeError.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/app_values.h"
#include "bridge/bridge_error.h"

namespace folvane::app {

// Checks the action byte and returns a reader at the start of a success
// payload; throws the failure that any other reply stands for. `canFail`
// says whether the function has an error text to decode.
bridge::WireReader openReply(const std::uint8_t* data, std::size_t size, bool canFail);

template <class R>
wire::AppResultT<R> decodeReply(const std::uint8_t* data, std::size_t size, bool canFail) {
  bridge::WireReader reader = openReply(data, size, canFail);
  try {
    return wire::AppResult<R>::read(reader);
  } catch (const bridge::WireError& e) {
    throw BridgeError::malformed(QStringLiteral("Onleesbaar antwoord van de kern: %1").arg(QString::fromUtf8(e.what())));
  }
}

}  // namespace folvane::app
