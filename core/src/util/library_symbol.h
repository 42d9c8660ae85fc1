// A function of a library loaded with dlopen, looked up by name.
#pragma once

#include <dlfcn.h>

namespace folvane::util {

// Sets `slot` to the function `name` of `library`; false when it has none.
template <class F>
bool bind_symbol(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(::dlsym(library, name));
  return slot != nullptr;
}

}  // namespace folvane::util
