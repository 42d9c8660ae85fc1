// Bounded little-endian reader of one message. Every read checks that the
// bytes it needs lie within the buffer before touching them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "folvane/bridge/utf8.h"
#include "folvane/bridge/wire_error.h"

namespace folvane::bridge {

static_assert(std::endian::native == std::endian::little, "the wire encoding is little-endian");

class WireReader {
 public:
  // `size` is how far reads may go; `used` is where the message must end.
  WireReader(const std::uint8_t* data, std::size_t size, std::size_t used)
      : data_(data), size_(size), used_(used) {}
  WireReader(const std::uint8_t* data, std::size_t size) : WireReader(data, size, size) {}

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }

  const std::uint8_t* take(std::size_t n) {
    if (n > remaining()) {
      throw WireError("malformed message: " + std::to_string(n) + " bytes needed at offset " +
                      std::to_string(pos_) + ", " + std::to_string(remaining()) + " left");
    }
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  template <class T>
  T scalar() {
    T v;
    std::memcpy(&v, take(sizeof(T)), sizeof(T));
    return v;
  }

  bool boolean() { return *take(1) != 0; }

  // A count or length: i32, never negative.
  std::size_t count() {
    const auto n = scalar<std::int32_t>();
    if (n < 0) throw WireError("malformed message: negative count " + std::to_string(n));
    return static_cast<std::size_t>(n);
  }

  std::string string() {
    const std::size_t n = count();
    const std::uint8_t* p = take(n);
    std::string s(reinterpret_cast<const char*>(p), n);
    if (!is_valid_utf8(s)) {
      throw WireError("malformed message: text at offset " + std::to_string(pos_ - n) + " is not valid UTF-8");
    }
    return s;
  }

  // End-of-message check: the last value must end exactly at the used length.
  void finish() const {
    if (pos_ != used_) {
      throw WireError("malformed message: arguments end at " + std::to_string(pos_) + " but " +
                      std::to_string(used_) + " bytes were sent");
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_;
  std::size_t pos_ = 0;
};

}  // namespace folvane::bridge
