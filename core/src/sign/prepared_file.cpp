#include "sign/prepared_file.h"

#include <climits>
#include <cstring>

namespace folvane::sign {
namespace {

// Success octet and octet count; the lead puts the file at an 8-byte
// boundary of the block.
constexpr std::size_t kHeader = 1 + 4;
constexpr std::size_t kLead = 8 - kHeader;

void write_header(bridge::ReplyFrame& frame, std::size_t size) {
  const auto count = static_cast<std::int32_t>(size);
  frame.data()[0] = 0;
  std::memcpy(frame.data() + 1, &count, 4);
}

}  // namespace

std::optional<PreparedFile> PreparedFile::allocate(std::size_t size) {
  if (size > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  auto frame = bridge::ReplyFrame::allocate(kLead, kHeader + size);
  if (!frame) return std::nullopt;
  write_header(*frame, size);
  return PreparedFile(std::move(*frame));
}

std::optional<PreparedFile> PreparedFile::in_message(bridge::ArgumentMessage& message, std::span<const std::uint8_t> input,
                                                     std::size_t size) {
  if (size > static_cast<std::size_t>(INT32_MAX) || size < input.size()) return std::nullopt;
  // The header overwrites what stood before the input (its count), which
  // nothing reads any more.
  const auto taken = message.take_block(input.data() - kHeader, kHeader + size);
  if (!taken) return std::nullopt;
  auto frame = bridge::ReplyFrame::adopt(taken->block, taken->offset, kHeader + size);
  write_header(frame, size);
  return PreparedFile(std::move(frame));
}

std::span<std::uint8_t> PreparedFile::bytes() { return {frame_.data() + kHeader, frame_.size() - kHeader}; }

std::span<const std::uint8_t> PreparedFile::bytes() const { return {frame_.data() + kHeader, frame_.size() - kHeader}; }

}  // namespace folvane::sign
