// The files of a zip archive (the container of office and ODF documents),
// read from memory: stored and deflated entries, without encryption and
// without the 64-bit extension.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace folvane::util {

struct ZipEntry {
  std::string name;
  std::string data;
};

// Whether the bytes start as a zip archive does.
bool looks_like_zip(std::span<const std::uint8_t> bytes);

// Every file of the archive (folders left out), in the order of its
// central directory; nothing when the archive cannot be read whole: no
// central directory, an entry out of the bytes, an encrypted entry, a
// method other than store and deflate, data that does not inflate to its
// stated size, or more than `limit` bytes unpacked together.
std::optional<std::vector<ZipEntry>> zip_entries(std::span<const std::uint8_t> bytes, std::uint64_t limit);

}  // namespace folvane::util
