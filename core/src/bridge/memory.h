#pragma once

#include <cstddef>
#include <cstdint>

namespace folvane::bridge {

// An argument vector sits this many octets into its malloc'd block. The room
// before it lets a reply frame be laid over a byte list at the start of the
// message (the frame's success octet and count take five octets, the list's
// count four), so a body can answer such a list from the block it arrived in.
inline constexpr std::size_t kVectorLead = 16;

// The malloc'd block of a vector from core_vec_new or core_vec_resize.
inline std::uint8_t* vector_block(std::uint8_t* vector) { return vector - kVectorLead; }

// Non-null address that stands for "no allocation" (length 0).
std::uint8_t* placeholder_address();
bool is_placeholder(const void* p);

// Stops the process with an internal-failure report. Only a library and an
// application built from different function tables can get here.
[[noreturn]] void fatal_internal(const char* what, long long value);

}  // namespace folvane::bridge
