// Whether blocks come from the C library's allocator: under AddressSanitizer
// they come from the sanitizer's own, whose regions and settings are not the
// library's.
#pragma once

namespace folvane::util {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLibraryAllocates = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLibraryAllocates = false;
#else
inline constexpr bool kLibraryAllocates = true;
#endif
#else
inline constexpr bool kLibraryAllocates = true;
#endif

}  // namespace folvane::util
