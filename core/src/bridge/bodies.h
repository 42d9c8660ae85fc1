// Declarations of every bridge body, generated from the function table. A
// fallible body answers Outcome<Result>; one that cannot fail answers Result.
// Each body is defined once, in the api module that owns it.
#pragma once

#include <type_traits>

#include "folvane/bridge/function_table.h"

namespace folvane::api {

using namespace folvane::bridge;

template <bool CanFail, class R>
using BodyResult = std::conditional_t<CanFail, Outcome<R>, R>;

#define FOLVANE_DECLARE_BODY(ID, NAME, APP, MODE, FAILS, RESULT, ...) BodyResult<FAILS, RESULT> NAME(__VA_ARGS__);
FOLVANE_BRIDGE_FUNCTIONS(FOLVANE_DECLARE_BODY)
#undef FOLVANE_DECLARE_BODY

// The body of one id, as a function pointer.
template <int Id>
struct Body;
#define FOLVANE_BODY_PTR(ID, NAME, APP, MODE, FAILS, RESULT, ...) \
  template <>                                                     \
  struct Body<ID> {                                               \
    static constexpr auto fn = &NAME;                             \
  };
FOLVANE_BRIDGE_FUNCTIONS(FOLVANE_BODY_PTR)
#undef FOLVANE_BODY_PTR

}  // namespace folvane::api
