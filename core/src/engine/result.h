// The value or EngineError of every engine operation, and its conversion
// into the outcome of a bridge body.
#pragma once

#include <type_traits>
#include <utility>

#include "engine/engine_error.h"
#include "folvane/bridge/types.h"
#include "util/expected.h"

namespace folvane::engine {

template <class T>
using Result = util::Expected<T, EngineError>;

// Whether R is a Result, and of what.
template <class R>
struct ResultTraits : std::false_type {};
template <class T>
struct ResultTraits<util::Expected<T, EngineError>> : std::true_type {
  using value_type = T;
};

// A bridge body's answer: the value, or the error's Dutch text.
template <class T>
bridge::Outcome<T> to_outcome(Result<T>&& r) {
  if (r) return bridge::Outcome<T>(std::move(r.value()));
  return bridge::fail(r.error().message());
}

}  // namespace folvane::engine
