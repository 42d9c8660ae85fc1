// Ownership of an argument vector handed over by a dispatcher: freed exactly
// once, right after decoding or on any failure path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "bridge/large_memory.h"
#include "bridge/memory.h"
#include "folvane/bridge/abi.h"
#include "folvane/bridge/wire_reader.h"

namespace folvane::bridge {

class ArgumentMessage {
 public:
  ArgumentMessage(std::uint8_t* ptr, std::int32_t vec_len, std::int32_t used_len)
      : ptr_(ptr), vec_len_(vec_len), used_len_(used_len) {}
  ArgumentMessage(const ArgumentMessage&) = delete;
  ArgumentMessage& operator=(const ArgumentMessage&) = delete;
  ~ArgumentMessage() { release(); }

  WireReader reader() const {
    const std::size_t size = vec_len_ > 0 && ptr_ ? static_cast<std::size_t>(vec_len_) : 0;
    // A negative used length can never match a read position.
    const std::size_t used = used_len_ >= 0 ? static_cast<std::size_t>(used_len_) : SIZE_MAX;
    return WireReader(ptr_, size, used);
  }

  // The vector's malloc'd block, taken over and grown or cut so that it ends
  // `size` octets after `from`, an address inside the vector: what the body
  // read in place stays where it is, at `offset` octets into `block`, for a
  // reply from the same block. Views into the message are invalid
  // afterwards; the taker frees the block with std::free. Nothing, and the
  // message keeps its vector, when `from` lies outside the block or memory
  // is short.
  struct Block {
    std::uint8_t* block;
    std::size_t offset;
  };
  std::optional<Block> take_block(const std::uint8_t* from, std::size_t size) {
    if (!ptr_ || vec_len_ <= 0 || is_placeholder(ptr_)) return std::nullopt;
    std::uint8_t* block = vector_block(ptr_);
    if (from < block || from > ptr_ + vec_len_) return std::nullopt;
    const auto offset = static_cast<std::size_t>(from - block);
    if (size > SIZE_MAX - offset) return std::nullopt;
    // Growing keeps the octets in place or moves the mapping of a large
    // block; the octets after the vector are the taker's to write.
    const std::size_t request = large_block_request(offset + size);
    auto* grown = static_cast<std::uint8_t*>(std::realloc(block, request));
    if (!grown) return std::nullopt;
    advise_large_block(grown, request);
    ptr_ = nullptr;
    return Block{grown, offset};
  }

  // Whether the message still holds its vector (nobody took its block).
  bool holds_vector() const { return ptr_ != nullptr; }

  void release() {
    if (ptr_) core_vec_free(ptr_, vec_len_);
    ptr_ = nullptr;
  }

 private:
  std::uint8_t* ptr_;
  std::int32_t vec_len_;
  std::int32_t used_len_;
};

}  // namespace folvane::bridge
