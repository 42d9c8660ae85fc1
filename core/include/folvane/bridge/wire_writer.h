// Growable byte buffer in malloc'd memory, so that a finished reply can be
// handed over (trimmed to its length) without copying.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "folvane/bridge/utf8.h"

namespace folvane::bridge {

// Collects the bytes of a message in one malloc'd block, which the writer owns until
// release_trimmed gives it away. The typed writes all end in raw, which makes room first and then
// appends without padding. Moving a writer empties its source, so a block never has two owners.
class WireWriter {
 public:
  WireWriter() = default;
  explicit WireWriter(std::size_t reserve) { grow_to(reserve); }
  WireWriter(const WireWriter&) = delete;
  WireWriter& operator=(const WireWriter&) = delete;
  WireWriter(WireWriter&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), cap_(std::exchange(o.cap_, 0)) {}
  WireWriter& operator=(WireWriter&& o) noexcept {
    if (this != &o) {
      std::free(data_);
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
      cap_ = std::exchange(o.cap_, 0);
    }
    return *this;
  }
  ~WireWriter() { std::free(data_); }

  std::size_t size() const { return size_; }
  const std::uint8_t* data() const { return data_; }

  void raw(const void* p, std::size_t n) {
    // An empty list may come with a null pointer, which memcpy must not get.
    if (n == 0) return;
    reserve_more(n);
    std::memcpy(data_ + size_, p, n);
    size_ += n;
  }
  template <class T>
  void scalar(T v) {
    raw(&v, sizeof(T));
  }
  void boolean(bool v) { scalar<std::uint8_t>(v ? 1 : 0); }
  void count(std::size_t n) { scalar<std::int32_t>(static_cast<std::int32_t>(n)); }
  void string(std::string_view s) {
    if (is_valid_utf8(s)) {
      count(s.size());
      raw(s.data(), s.size());
    } else {
      // The count is taken after the repair, since one bad byte becomes three.
      const std::string fixed = to_valid_utf8(s);
      count(fixed.size());
      raw(fixed.data(), fixed.size());
    }
  }

  // Hands the buffer over, trimmed to its length. The caller frees it with
  // std::free. An empty writer yields nullptr.
  std::uint8_t* release_trimmed() {
    if (size_ > 0 && size_ != cap_) {
      // A failed shrink leaves the old block valid, so that one is handed over.
      if (void* p = std::realloc(data_, size_)) data_ = static_cast<std::uint8_t*>(p);
      cap_ = size_;
    }
    std::uint8_t* p = data_;
    // Keeps the destructor from freeing what the caller now owns.
    data_ = nullptr;
    size_ = cap_ = 0;
    return p;
  }

 private:
  void reserve_more(std::size_t n) {
    if (size_ + n <= cap_) return;
    // Doubling keeps many small writes cheap. With 60 of 64 bytes used, adding 10 grows to 128,
    // but adding 200 grows to exactly 260.
    std::size_t want = cap_ < 64 ? 64 : cap_ * 2;
    if (want < size_ + n) want = size_ + n;
    grow_to(want);
  }
  void grow_to(std::size_t cap) {
    if (cap <= cap_) return;
    void* p = std::realloc(data_, cap);
    if (!p) throw std::bad_alloc();
    data_ = static_cast<std::uint8_t*>(p);
    cap_ = cap;
  }

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace folvane::bridge
