// Byte vectors that the application fills with arguments, and the fatal path.
#include "bridge/memory.h"

#include <algorithm>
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
using folvane::bridge::kVectorLead;
using folvane::bridge::large_block_request;
using folvane::bridge::vector_block;
using folvane::bridge::placeholder_address;

extern "C" {

uint8_t* core_vec_new(int32_t len) {
  if (len < 0) fatal_internal("core_vec_new met negatieve lengte", len);
  if (len == 0) return placeholder_address();
  // calloc knows when its memory is fresh from the kernel (every large
  // block) and then leaves it to the kernel's zero pages.
  const size_t request = large_block_request(static_cast<size_t>(len) + kVectorLead);
  void* p = std::calloc(request, 1);
  if (!p) fatal_internal("geen geheugen voor argumentvector", len);
  // Still untouched: the application's first writes fault in huge pages.
  folvane::bridge::advise_large_block(p, request);
  return static_cast<uint8_t*>(p) + kVectorLead;
}

uint8_t* core_vec_resize(uint8_t* ptr, int32_t old_len, int32_t new_len) {
  if (old_len < 0 || new_len < 0) fatal_internal("core_vec_resize met negatieve lengte", new_len < 0 ? new_len : old_len);
  if (new_len == 0) {
    core_vec_free(ptr, old_len);
    return placeholder_address();
  }
  const bool empty = old_len == 0 || ptr == nullptr || is_placeholder(ptr);
  const int32_t kept = empty ? 0 : std::min(old_len, new_len);
  const size_t request = large_block_request(static_cast<size_t>(new_len) + kVectorLead);
  if (request >= folvane::bridge::kLargeBlock && kept < new_len - kept) {
    // A vector that grows large, mostly by new octets (a document written
    // into a small vector), moves into a block that calloc hands out as the
    // kernel's zero pages: the added octets are zero without a pass over
    // them (the caller is about to fill them), and only the fewer kept
    // octets are copied.
    auto* out = static_cast<uint8_t*>(std::calloc(request, 1));
    if (!out) fatal_internal("geen geheugen voor argumentvector", new_len);
    folvane::bridge::advise_large_block(out, request);
    if (kept > 0) std::memcpy(out + kVectorLead, ptr, static_cast<size_t>(kept));
    if (!empty) core_vec_free(ptr, old_len);
    return out + kVectorLead;
  }
  void* p = std::realloc(empty ? nullptr : vector_block(ptr), request);
  if (!p) fatal_internal("geen geheugen voor argumentvector", new_len);
  folvane::bridge::advise_large_block(p, request);
  auto* out = static_cast<uint8_t*>(p) + kVectorLead;
  if (new_len > kept) std::memset(out + kept, 0, static_cast<size_t>(new_len - kept));
  return out;
}

void core_vec_free(uint8_t* ptr, int32_t len) {
  if (len <= 0 || ptr == nullptr || is_placeholder(ptr)) return;
  std::free(vector_block(ptr));
}

void core_free_sync_result(CoreSyncResult result) {
  if (result.len <= 0 || result.ptr == nullptr || is_placeholder(result.ptr)) return;
  std::free(result.ptr);
}

}  // extern "C"
