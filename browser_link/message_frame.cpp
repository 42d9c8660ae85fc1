/*
 * Moves one length-prefixed message in or out over a file descriptor, looping because read and
 * write may transfer fewer bytes than asked. Reading takes the header first, checks the length it
 * gives and then fetches that many bytes. Writing puts header and body in one buffer and gives up
 * silently on failure.
 */
#include "message_frame.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "system_text.h"

namespace folvane::browser_link {
namespace {

struct ReadOutcome {
  std::size_t count = 0;  // bytes read before the end or the error
  int error = 0;          // errno of a failed read, 0 when none failed
};

// Stops at size bytes, at the end of input or at an error other than EINTR, so a count below size
// with error 0 means that the input ended early.
ReadOutcome readFully(int fd, char* into, std::size_t size) {
  ReadOutcome outcome;
  while (outcome.count < size) {
    const ssize_t got = ::read(fd, into + outcome.count, size - outcome.count);
    if (got > 0) {
      outcome.count += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      outcome.error = errno;
      break;
    }
  }
  return outcome;
}

FrameError invalidMessage(const std::string& description) { return {"Ongeldig bericht: " + description}; }

}  // namespace

IncomingFrame readFrame(int fd) {
  unsigned char header[4];
  const ReadOutcome head = readFully(fd, reinterpret_cast<char*>(header), sizeof header);
  if (head.error != 0) return invalidMessage(systemTextInDutch(head.error));
  if (head.count < sizeof header) return InputEnded{};

  // Bytes 2C 01 00 00 give 44 + (1 << 8) = 300. The casts come before the shifts, since a promoted
  // int shifted by 24 could reach its sign bit.
  const std::uint32_t length = static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
                               static_cast<std::uint32_t>(header[2]) << 16 | static_cast<std::uint32_t>(header[3]) << 24;
  // Checked before the allocation below, as a header can claim almost 4 GiB; exactly 65536 still
  // passes.
  if (length > kMaxIncomingMessage) return invalidMessage("te groot (" + std::to_string(length) + " bytes)");

  std::string body(length, '\0');
  const ReadOutcome read = readFully(fd, body.data(), body.size());
  if (read.error != 0) return invalidMessage(systemTextInDutch(read.error));
  if (read.count < length) {
    return invalidMessage("de invoer eindigt na " + std::to_string(read.count) + " van de " + std::to_string(length) +
                          " bytes");
  }
  return FrameBody{std::move(body)};
}

void writeFrame(int fd, const std::string& bytes) {
  const auto length = static_cast<std::uint32_t>(bytes.size());
  std::string frame;
  frame.reserve(4 + bytes.size());
  for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<char>((length >> shift) & 0xFF));
  frame += bytes;
  std::size_t written = 0;
  while (written < frame.size()) {
    const ssize_t put = ::write(fd, frame.data() + written, frame.size() - written);
    if (put > 0) {
      written += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace folvane::browser_link
