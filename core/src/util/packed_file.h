// A file packed whole by gzip, bzip2 or xz (as `notes.txt.gz` is), told by
// its first bytes and unpacked in memory, within a bound on what it
// unpacks to: a small file that would unpack to gigabytes is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace folvane::util {

enum class Packing { none, gzip, bzip2, xz };

// How the bytes are packed, by their magic number.
Packing packing_of(std::span<const std::uint8_t> bytes);

// The bytes unpacked (every member of a file of several, as the tools
// unpack them); nothing when they do not unpack whole (damaged, cut short)
// or would unpack to more than `limit` bytes.
std::optional<std::string> unpacked(std::span<const std::uint8_t> bytes, Packing packing, std::uint64_t limit);

}  // namespace folvane::util
