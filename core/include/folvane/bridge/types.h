// Value types that cross the bridge, and the outcome of a bridge body.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace folvane::bridge {

using u32 = std::uint32_t;
using i32 = std::int32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;
using f32 = float;
using Str = std::string;
using Bytes = std::vector<std::uint8_t>;
template <class T> using List = std::vector<T>;
template <class T> using Opt = std::optional<T>;

// A run of bytes that is not copied: read in place from the message that
// holds it (its user keeps that message alive), or handed to a writer. On
// the wire it is a byte list.
struct ByteView {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::span<const std::uint8_t> span() const { return {data, size}; }
};

// The empty result of a function that returns no value: encodes to nothing.
struct Unit {
  auto fields() { return std::tie(); }
  auto fields() const { return std::tie(); }
  bool operator==(const Unit&) const = default;
};

// The Dutch error text a fallible body answers with (reply action 1).
struct ErrorText {
  std::string text;
};

// What a fallible bridge body returns: a value or an error text.
template <class T>
class Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Outcome(ErrorText error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, ErrorText> v_;
};

inline ErrorText fail(std::string text) { return ErrorText{std::move(text)}; }

}  // namespace folvane::bridge
