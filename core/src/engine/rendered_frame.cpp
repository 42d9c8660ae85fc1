#include "engine/rendered_frame.h"

#include <cstring>

namespace folvane::engine {
namespace {

// Success octet, width, height, pixel octet count.
constexpr std::size_t kHeader = 1 + 4 + 4 + 4;
// Octets before the frame that put the pixels at a 16-byte boundary of the
// (16-byte aligned) block.
constexpr std::size_t kLead = 16 - kHeader % 16;

}  // namespace

std::optional<RenderedFrame> RenderedFrame::allocate(bridge::u32 width, bridge::u32 height) {
  const std::uint64_t pixel_octets = std::uint64_t{width} * height * 4;
  if (pixel_octets > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  auto frame = bridge::ReplyFrame::allocate(kLead, kHeader + static_cast<std::size_t>(pixel_octets));
  if (!frame) return std::nullopt;
  std::uint8_t* header = frame->data();
  const auto count = static_cast<std::int32_t>(pixel_octets);
  header[0] = 0;
  std::memcpy(header + 1, &width, 4);
  std::memcpy(header + 5, &height, 4);
  std::memcpy(header + 9, &count, 4);
  return RenderedFrame(std::move(*frame), width, height);
}

std::span<std::uint8_t> RenderedFrame::pixels() { return {frame_.data() + kHeader, frame_.size() - kHeader}; }

std::span<const std::uint8_t> RenderedFrame::pixels() const {
  return {frame_.data() + kHeader, frame_.size() - kHeader};
}

}  // namespace folvane::engine
