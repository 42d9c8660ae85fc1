// Ownership of an argument vector handed over by a dispatcher: freed exactly
// once, right after decoding or on any failure path.
#pragma once

#include <cstdint>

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
