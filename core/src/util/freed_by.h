// A C library's object (OpenSSL's, mostly) owned by a unique_ptr that frees
// it with the library's own function.
#pragma once

#include <memory>

namespace folvane::util {

template <class T, void (*Free)(T*)>
struct FreedBy {
  void operator()(T* p) const { Free(p); }
};

template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, FreedBy<T, Free>>;

}  // namespace folvane::util
