#include "sign/prepared_file.h"

#include <climits>
#include <cstring>

namespace folvane::sign {
namespace {

// Success octet and octet count; the lead puts the file at an 8-byte
// boundary of the block.
constexpr std::size_t kHeader = 1 + 4;
constexpr std::size_t kLead = 8 - kHeader;

}  // namespace

std::optional<PreparedFile> PreparedFile::allocate(std::size_t size) {
  if (size > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  auto frame = bridge::ReplyFrame::allocate(kLead, kHeader + size);
  if (!frame) return std::nullopt;
  const auto count = static_cast<std::int32_t>(size);
  frame->data()[0] = 0;
  std::memcpy(frame->data() + 1, &count, 4);
  return PreparedFile(std::move(*frame));
}

std::span<std::uint8_t> PreparedFile::bytes() { return {frame_.data() + kHeader, frame_.size() - kHeader}; }

std::span<const std::uint8_t> PreparedFile::bytes() const { return {frame_.data() + kHeader, frame_.size() - kHeader}; }

}  // namespace folvane::sign
