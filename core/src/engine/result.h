// The value or EngineError of every engine operation, and its conversion
// into the outcome of a bridge body.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

#include "engine/engine_error.h"
#include "folvane/bridge/types.h"

namespace folvane::engine {

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}            // NOLINT: implicit on purpose
  Result(EngineError error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T* operator->() { return &value(); }
  const EngineError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, EngineError> v_;
};

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

// A bridge body's answer: the value, or the error's Dutch text.
template <class T>
bridge::Outcome<T> to_outcome(Result<T>&& r) {
  if (r.ok()) return bridge::Outcome<T>(std::move(r.value()));
  return bridge::fail(r.error().message());
}

}  // namespace folvane::engine
