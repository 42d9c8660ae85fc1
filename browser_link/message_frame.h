#pragma once
// Native messaging framing: a 4-byte unsigned length, little-endian, then
// that many bytes of UTF-8 JSON, in both directions.
#include <cstdint>
#include <string>
#include <variant>

namespace folvane::browser_link {

// The largest message a browser may hand to the host.
inline constexpr std::uint32_t kMaxIncomingMessage = 65536;

// The input ended before a whole length was read: nothing is answered.
struct InputEnded {};
// The message cannot be used; the text is the reply's error.
struct FrameError {
  std::string message;
};
struct FrameBody {
  std::string bytes;
};
using IncomingFrame = std::variant<InputEnded, FrameError, FrameBody>;

// Reads one message from fd. A length above kMaxIncomingMessage is refused
// without reading its body.
IncomingFrame readFrame(int fd);

// Writes one message to fd. Failures are not reported: the browser that
// stopped listening gets nothing either way.
void writeFrame(int fd, const std::string& bytes);

}  // namespace folvane::browser_link
