/*
 * Unpacks a ZIP archive held in memory into a list of names and contents. zip_entries finds the
 * end record from the back, walks the central directory it points to, and for each file follows
 * the offset to the local header and the data behind it. Each offset and length is checked against
 * the input before it is used, and one bad entry fails the whole archive.
 */
#include "util/zip_archive.h"

#include <zlib.h>

#include <algorithm>

namespace folvane::util {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEndOfDirectory = 0x06054b50;
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;

// Reads n bytes, four at most, lowest first. There is no bounds check, so callers test the range
// beforehand.
std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Raw deflate data inflated to exactly `size` bytes.
std::optional<std::string> inflated(std::span<const std::uint8_t> packed, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits tell zlib that the data has no header or checksum around it, as in ZIP
  // entries.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(size);
  int status = inflate(&z, Z_FINISH);
  // An empty entry may end its stream without asking for output room.
  const bool whole = status == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace

bool looks_like_zip(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && le(bytes, 0, 4) == kLocalHeader;
}

std::optional<std::vector<ZipEntry>> zip_entries(std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  if (bytes.size() < kEndSize) return std::nullopt;
  // The end record sits at the end, before a comment of at most 65,535 bytes.
  std::size_t end = bytes.size() - kEndSize;
  // The inner minimum keeps the subtraction from going below zero in input shorter than the
  // longest comment.
  const std::size_t lowest = bytes.size() - kEndSize - std::min<std::size_t>(bytes.size() - kEndSize, 0xFFFF);
  while (le(bytes, end, 4) != kEndOfDirectory) {
    if (end == lowest) return std::nullopt;
    --end;
  }
  const std::uint32_t count = le(bytes, end + 10, 2);
  std::size_t at = le(bytes, end + 16, 4);
  if (count == 0xFFFF || at == 0xFFFFFFFF) return std::nullopt;  // the 64-bit extension

  std::vector<ZipEntry> entries;
  std::uint64_t unpacked = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Testing at first keeps the unsigned subtraction from wrapping.
    if (at > bytes.size() || bytes.size() - at < kCentralSize || le(bytes, at, 4) != kCentralHeader) {
      return std::nullopt;
    }
    const std::uint32_t flags = le(bytes, at + 8, 2), method = le(bytes, at + 10, 2);
    const std::uint32_t packed = le(bytes, at + 20, 4), size = le(bytes, at + 24, 4);
    const std::size_t name_length = le(bytes, at + 28, 2);
    const std::size_t skip = name_length + le(bytes, at + 30, 2) + le(bytes, at + 32, 2);
    const std::size_t local = le(bytes, at + 42, 4);
    if (bytes.size() - at - kCentralSize < skip) return std::nullopt;
    std::string name(reinterpret_cast<const char*>(bytes.data() + at + kCentralSize), name_length);
    // Moved on before the directory test, so that its continue lands on the next record.
    at += kCentralSize + skip;
    if (!name.empty() && name.back() == '/') continue;
    // Bit 0 marks an encrypted entry; method 0 is stored and 8 is deflate.
    if ((flags & 1) != 0 || (method != 0 && method != 8)) return std::nullopt;
    unpacked += size;
    // Checked on the declared size before memory is taken for it; inflated cannot write more than
    // that.
    if (unpacked > limit) return std::nullopt;
    if (local > bytes.size() || bytes.size() - local < kLocalSize || le(bytes, local, 4) != kLocalHeader) {
      return std::nullopt;
    }
    // The local header has name and extra lengths of its own, which may differ from the central
    // ones. With a name of 5 bytes and no extra field, the data starts 35 bytes after local.
    const std::size_t data = local + kLocalSize + le(bytes, local + 26, 2) + le(bytes, local + 28, 2);
    if (data > bytes.size() || bytes.size() - data < packed) return std::nullopt;
    const std::span<const std::uint8_t> stored = bytes.subspan(data, packed);
    if (method == 0) {
      if (packed != size) return std::nullopt;
      entries.push_back({std::move(name), std::string(stored.begin(), stored.end())});
      continue;
    }
    std::optional<std::string> text = inflated(stored, size);
    if (!text) return std::nullopt;
    entries.push_back({std::move(name), std::move(*text)});
  }
  return entries;
}

}  // namespace folvane::util
