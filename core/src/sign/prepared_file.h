// The file a signature is prepared in, laid out as the success frame of the
// finish's reply (the success octet, the octet count, then the file), so
// that the signed file is posted to the application from the block it was
// prepared in, without another copy of the document.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bridge/reply_frame.h"

namespace folvane::sign {

class PreparedFile {
 public:
  // A block for a file of `size` octets, its contents undefined; nothing
  // when memory is short or the file is too large for a reply.
  static std::optional<PreparedFile> allocate(std::size_t size);

  std::span<std::uint8_t> bytes();
  std::span<const std::uint8_t> bytes() const;

  // The whole reply frame, for posting.
  bridge::ReplyFrame take_frame() && { return std::move(frame_); }

 private:
  explicit PreparedFile(bridge::ReplyFrame frame) : frame_(std::move(frame)) {}
  bridge::ReplyFrame frame_;
};

}  // namespace folvane::sign
