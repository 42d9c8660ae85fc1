// Bytes of the wire encoding spelt out field by field, to check a record's
// field order and types against what the bridge posts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "folvane/bridge/records.h"

namespace folvane::test {

class WireBytes {
 public:
  WireBytes& u32(std::uint32_t v) { return raw(&v, 4); }
  WireBytes& count(std::size_t n) { return u32(static_cast<std::uint32_t>(n)); }
  WireBytes& f32(float v) { return raw(&v, 4); }
  WireBytes& boolean(bool v) {
    bytes_.push_back(v ? 1 : 0);
    return *this;
  }
  WireBytes& str(const std::string& s) {
    count(s.size());
    return raw(s.data(), s.size());
  }
  WireBytes& rect(const bridge::PdfNormRect& r) { return f32(r.x).f32(r.y).f32(r.w).f32(r.h); }
  const bridge::Bytes& bytes() const { return bytes_; }

 private:
  WireBytes& raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    return *this;
  }
  bridge::Bytes bytes_;
};

}  // namespace folvane::test
