// The file a signature is prepared in, laid out as the success frame of the
// finish's reply (the success octet, the octet count, then the file), so
// that the signed file is posted to the application from the block it was
// prepared in, without another copy of the document.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bridge/message.h"
#include "bridge/reply_frame.h"

namespace folvane::sign {

class PreparedFile {
 public:
  // A block for a file of `size` octets, its contents undefined; nothing
  // when memory is short or the file is too large for a reply.
  static std::optional<PreparedFile> allocate(std::size_t size);

  // The block of the call's message that `input` was read from in place,
  // taken over for a file of `size` octets that starts with the input: the
  // input stays where it lies and the rest of the file goes after it.
  // Nothing, and the message keeps its block, when the input does not lie
  // in it with the room for the frame's header before it, or memory is short.
  static std::optional<PreparedFile> in_message(bridge::ArgumentMessage& message, std::span<const std::uint8_t> input,
                                                std::size_t size);

  std::span<std::uint8_t> bytes();
  std::span<const std::uint8_t> bytes() const;

  // The whole reply frame, for posting.
  bridge::ReplyFrame take_frame() && { return std::move(frame_); }

 private:
  explicit PreparedFile(bridge::ReplyFrame frame) : frame_(std::move(frame)) {}
  bridge::ReplyFrame frame_;
};

}  // namespace folvane::sign
