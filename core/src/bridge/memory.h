#pragma once

#include <cstdint>

namespace folvane::bridge {

// Non-null address that stands for "no allocation" (length 0).
std::uint8_t* placeholder_address();
bool is_placeholder(const void* p);

// Stops the process with an internal-failure report. Only a library and an
// application built from different function tables can get here.
[[noreturn]] void fatal_internal(const char* what, long long value);

}  // namespace folvane::bridge
