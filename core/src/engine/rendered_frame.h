// A page image laid out as the success frame of its reply (the success
// octet, width, height, the pixel octet count, then the pixels), so that
// PDFium draws straight into the bytes the application receives. The pixels
// start at a 16-byte boundary of the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bridge/reply_frame.h"
#include "folvane/bridge/types.h"

namespace folvane::engine {

class RenderedFrame {
 public:
  // The frame for width × height pixels, the header written and the pixels
  // undefined; nothing when memory is short. The caller bounds the size.
  static std::optional<RenderedFrame> allocate(bridge::u32 width, bridge::u32 height);

  bridge::u32 width() const { return width_; }
  bridge::u32 height() const { return height_; }
  std::span<std::uint8_t> pixels();
  std::span<const std::uint8_t> pixels() const;

  // The whole reply frame, for posting.
  bridge::ReplyFrame take_frame() && { return std::move(frame_); }

 private:
  RenderedFrame(bridge::ReplyFrame frame, bridge::u32 width, bridge::u32 height)
      : frame_(std::move(frame)), width_(width), height_(height) {}

  bridge::ReplyFrame frame_;
  bridge::u32 width_;
  bridge::u32 height_;
};

}  // namespace folvane::engine
