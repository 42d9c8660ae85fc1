/*
 * Recognises gzip, bzip2 and xz data by its first bytes and unpacks it into a string of bounded
 * size. The three decoders share one loop: room() lengthens the string, the library writes into
 * the new part, and the string is cut back to what was written. For gzip and bzip2 a new decoder
 * is set up per member, while liblzma goes through joined streams itself. Output is returned only
 * when the decoder reported its end and the limit was kept.
 */
#include "util/packed_file.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>

namespace folvane::util {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

// Grows `out` by up to a chunk, never past `limit` + 1 bytes; false when
// it already holds more than `limit`.
bool room(std::string& out, std::uint64_t limit, std::size_t& used) {
  used = out.size();
  if (used > limit) return false;
  // The one byte past the limit is what shows an overrun. With a limit of 100000 and full chunks,
  // the string grows to 65536, then to 100001, and the next call returns false. Output of exactly
  // the limit still passes, as the decoder has a spare byte of room in which to reach its end.
  const std::uint64_t grow = std::min<std::uint64_t>(kChunk, limit + 1 - used);
  out.resize(used + static_cast<std::size_t>(grow));
  return true;
}

std::optional<std::string> gunzipped(std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  std::string out;
  std::size_t at = 0;
  // Members follow each other; what follows the last is zero padding at
  // most, as gzip accepts.
  while (at < bytes.size()) {
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), [](std::uint8_t b) { return b == 0; })) {
      break;
    }
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    z.next_in = const_cast<Bytef*>(bytes.data() + at);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 0x7FFFFFFF));
    int status = Z_OK;
    while (status == Z_OK) {
      std::size_t used = 0;
      if (!room(out, limit, used)) break;
      z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      z.avail_out = static_cast<uInt>(out.size() - used);
      status = inflate(&z, Z_NO_FLUSH);
      // avail_out is the part inflate left unused. Cutting it off keeps out.size() equal to the
      // bytes really unpacked, which room() and the final check compare with the limit.
      out.resize(out.size() - z.avail_out);
      if (status == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    // Taken before inflateEnd: the packed length of this member, header and trailer included,
    // which moves `at` to the next one.
    const std::size_t read = z.total_in;
    inflateEnd(&z);
    if (status != Z_STREAM_END || out.size() > limit || read == 0) return std::nullopt;
    at += read;
  }
  return out;
}

std::optional<std::string> bunzipped(std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  std::string out;
  std::size_t at = 0;
  // What follows a member must be another member: zero padding, which gunzipped passes over, is
  // refused here.
  while (at < bytes.size()) {
    bz_stream z{};
    if (BZ2_bzDecompressInit(&z, 0, 0) != BZ_OK) return std::nullopt;
    z.next_in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data() + at));
    z.avail_in = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - at, 0x7FFFFFFF));
    const unsigned given = z.avail_in;
    int status = BZ_OK;
    while (status == BZ_OK) {
      std::size_t used = 0;
      if (!room(out, limit, used)) break;
      z.next_out = out.data() + used;
      z.avail_out = static_cast<unsigned>(out.size() - used);
      status = BZ2_bzDecompress(&z);
      out.resize(out.size() - z.avail_out);
      // bzip2 keeps returning BZ_OK when its input runs out, so unused output with no input left
      // is the sign of a cut file. Without this check the loop would not end.
      if (status == BZ_OK && z.avail_in == 0 && z.avail_out != 0) break;  // cut short
    }
    const std::size_t read = given - z.avail_in;
    BZ2_bzDecompressEnd(&z);
    if (status != BZ_STREAM_END || out.size() > limit || read == 0) return std::nullopt;
    at += read;
  }
  return out;
}

std::optional<std::string> unxzed(std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  std::string out;
  lzma_stream z = LZMA_STREAM_INIT;
  // Several streams and their padding, as xz writes and reads them; a
  // dictionary larger than the presets use is refused.
  if (lzma_stream_decoder(&z, std::uint64_t{256} << 20, LZMA_CONCATENATED) != LZMA_OK) return std::nullopt;
  z.next_in = bytes.data();
  z.avail_in = bytes.size();
  lzma_ret status = LZMA_OK;
  while (status == LZMA_OK) {
    std::size_t used = 0;
    if (!room(out, limit, used)) break;
    z.next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    z.avail_out = out.size() - used;
    status = lzma_code(&z, LZMA_FINISH);  // all input is given
    out.resize(out.size() - z.avail_out);
  }
  lzma_end(&z);
  // With LZMA_CONCATENATED the end is reported only under LZMA_FINISH, since another stream could
  // otherwise follow.
  if (status != LZMA_STREAM_END || out.size() > limit) return std::nullopt;
  return out;
}

}  // namespace

Packing packing_of(std::span<const std::uint8_t> bytes) {
  const auto starts = [&](std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  // The third byte, 8, is the deflate method.
  if (starts({0x1F, 0x8B, 0x08})) return Packing::gzip;
  // "BZh" and the block size, '1' to '9'.
  if (starts({'B', 'Z', 'h'}) && bytes.size() > 3 && bytes[3] >= '1' && bytes[3] <= '9') return Packing::bzip2;
  if (starts({0xFD, '7', 'z', 'X', 'Z', 0x00})) return Packing::xz;
  return Packing::none;
}

std::optional<std::string> unpacked(std::span<const std::uint8_t> bytes, Packing packing, std::uint64_t limit) {
  switch (packing) {
    case Packing::gzip: return gunzipped(bytes, limit);
    case Packing::bzip2: return bunzipped(bytes, limit);
    case Packing::xz: return unxzed(bytes, limit);
    case Packing::none: break;
  }
  // Bytes that are not packed are copied as they stand; the limit bounds unpacked output only.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace folvane::util
