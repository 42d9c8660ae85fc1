// Byte vectors that the application fills with arguments, and the fatal path.
#include "bridge/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/large_memory.h"
#include "folvane/bridge/abi.h"

namespace folvane::bridge {

namespace {
alignas(16) std::uint8_t placeholder_byte = 0;
}

std::uint8_t* placeholder_address() { return &placeholder_byte; }
bool is_placeholder(const void* p) { return p == &placeholder_byte; }

void fatal_internal(const char* what, long long value) {
  std::fprintf(stderr, "folvane_core: interne fout: %s (%lld)\n", what, value);
  std::fflush(stderr);
  std::abort();
}

}  // namespace folvane::bridge

using folvane::bridge::fatal_internal;
using folvane::bridge::is_placeholder;
using folvane::bridge::placeholder_address;

extern "C" {

uint8_t* core_vec_new(int32_t len) {
  if (len < 0) fatal_internal("core_vec_new met negatieve lengte", len);
  if (len == 0) return placeholder_address();
  void* p = std::calloc(static_cast<size_t>(len), 1);
  if (!p) fatal_internal("geen geheugen voor argumentvector", len);
  // Still untouched: the application's first writes fault in huge pages.
  folvane::bridge::advise_large_block(p, static_cast<size_t>(len));
  return static_cast<uint8_t*>(p);
}

uint8_t* core_vec_resize(uint8_t* ptr, int32_t old_len, int32_t new_len) {
  if (old_len < 0 || new_len < 0) fatal_internal("core_vec_resize met negatieve lengte", new_len < 0 ? new_len : old_len);
  if (new_len == 0) {
    core_vec_free(ptr, old_len);
    return placeholder_address();
  }
  uint8_t* base = (old_len == 0 || is_placeholder(ptr)) ? nullptr : ptr;
  void* p = std::realloc(base, static_cast<size_t>(new_len));
  if (!p) fatal_internal("geen geheugen voor argumentvector", new_len);
  folvane::bridge::advise_large_block(p, static_cast<size_t>(new_len));
  auto* out = static_cast<uint8_t*>(p);
  const int32_t kept = base ? old_len : 0;
  if (new_len > kept) std::memset(out + kept, 0, static_cast<size_t>(new_len - kept));
  return out;
}

void core_vec_free(uint8_t* ptr, int32_t len) {
  if (len <= 0 || ptr == nullptr || is_placeholder(ptr)) return;
  std::free(ptr);
}

void core_free_sync_result(CoreSyncResult result) {
  if (result.len <= 0 || result.ptr == nullptr || is_placeholder(result.ptr)) return;
  std::free(result.ptr);
}

}  // extern "C"
