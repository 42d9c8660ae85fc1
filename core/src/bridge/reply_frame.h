// A reply frame built in place: one malloc'd block, the frame starting a few
// octets in so that a payload inside it can sit aligned. A body whose answer
// is large (a page image) fills it directly and the dispatcher posts the
// block without copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "bridge/large_memory.h"

namespace folvane::bridge {

class ReplyFrame {
 public:
  // A block for a frame of `length` octets starting `lead` octets in, its
  // contents undefined; nothing when memory is short.
  static std::optional<ReplyFrame> allocate(std::size_t lead, std::size_t length) {
    if (length == 0 || lead > SIZE_MAX - length) return std::nullopt;
    const std::size_t request = large_block_request(lead + length);
    auto* block = static_cast<std::uint8_t*>(std::malloc(request));
    if (!block) return std::nullopt;
    advise_large_block(block, request);
    return ReplyFrame(block, lead, length);
  }

  // Takes over a malloc'd block that already holds a frame of `length`
  // octets from `lead` on.
  static ReplyFrame adopt(std::uint8_t* block, std::size_t lead, std::size_t length) {
    return ReplyFrame(block, lead, length);
  }

  ReplyFrame(ReplyFrame&& o) noexcept
      : block_(std::exchange(o.block_, nullptr)), lead_(o.lead_), length_(std::exchange(o.length_, 0)) {}
  ReplyFrame& operator=(ReplyFrame&& o) noexcept {
    if (this != &o) {
      std::free(block_);
      block_ = std::exchange(o.block_, nullptr);
      lead_ = o.lead_;
      length_ = std::exchange(o.length_, 0);
    }
    return *this;
  }
  ReplyFrame(const ReplyFrame&) = delete;
  ReplyFrame& operator=(const ReplyFrame&) = delete;
  ~ReplyFrame() { std::free(block_); }

  std::uint8_t* data() { return block_ + lead_; }
  const std::uint8_t* data() const { return block_ + lead_; }
  std::size_t size() const { return length_; }

  // Hands the block over; the caller frees it with std::free. The frame is
  // at block + lead.
  std::uint8_t* release_block() {
    length_ = 0;
    return std::exchange(block_, nullptr);
  }

 private:
  ReplyFrame(std::uint8_t* block, std::size_t lead, std::size_t length) : block_(block), lead_(lead), length_(length) {}

  std::uint8_t* block_;
  std::size_t lead_;
  std::size_t length_;
};

}  // namespace folvane::bridge
