// The arguments of one call, written straight into a byte vector that the
// core allocated. It has the writer operations the shared codec needs, so
// Wire<T>::write encodes into it directly.
//
// Growth: the vector starts at 8 bytes. Before a number or a run of n raw
// bytes (any n, 0 included) it grows to max(new end, 2 x capacity) when the
// new end reaches the capacity; before a single bool or presence byte it
// doubles when the buffer is full.
#pragma once

#include <cstdint>
#include <string_view>

#include "folvane/bridge/abi.h"

namespace folvane::app {

class ArgumentBuffer {
 public:
  static constexpr std::int32_t kInitialCapacity = 8;

  // What a dispatcher takes: the vector, its length and the bytes written.
  struct Message {
    std::uint8_t* ptr;
    std::int32_t capacity;
    std::int32_t written;
  };

  ArgumentBuffer(decltype(&core_vec_new) vecNew, decltype(&core_vec_resize) vecResize);
  ArgumentBuffer(const ArgumentBuffer&) = delete;
  ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;
  // A buffer that was never finished (encoding failed) hands its vector back
  // to the core, shrunk to nothing.
  ~ArgumentBuffer();

  void raw(const void* bytes, std::size_t n);
  template <class T>
  void scalar(T value) {
    raw(&value, sizeof(T));
  }
  void boolean(bool value);
  void count(std::size_t n);
  void string(std::string_view utf8);

  // Ends the writing; the vector belongs to the core from here on. A second
  // finish is a programming error and throws BridgeError.
  Message finish();

  std::int32_t capacity() const { return capacity_; }
  std::int32_t written() const { return written_; }

 private:
  void checkOpen() const;
  void resize(std::int64_t newCapacity);

  decltype(&core_vec_resize) vecResize_;
  std::uint8_t* ptr_;
  std::int32_t capacity_ = kInitialCapacity;
  std::int32_t written_ = 0;
  bool finished_ = false;
};

}  // namespace folvane::app
