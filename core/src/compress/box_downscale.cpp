/*
 * Shrinks interleaved pixel rows by averaging blocks of source pixels. Column and row spans are
 * computed once, after which each target row adds up its source rows in one shared line of sums
 * and divides by the block's pixel count. Components are averaged separately.
 */
#include "compress/box_downscale.h"

#include <algorithm>
#include <vector>

namespace folvane::compress {
namespace {

struct Span {
  std::uint64_t begin, end;
};

// Target position i covers [⌊i·src/dst⌋, ⌊(i+1)·src/dst⌋), never empty.
std::vector<Span> spans(std::uint32_t src, std::uint32_t dst) {
  std::vector<Span> out(dst);
  for (std::uint64_t i = 0; i < dst; ++i) {
    // For src 5 and dst 2 the spans are [0, 2) and [2, 5): adjoining, without gap or overlap. The
    // 64-bit i keeps the product from wrapping.
    const std::uint64_t b = i * src / dst;
    const std::uint64_t e = std::min<std::uint64_t>(std::max(b + 1, (i + 1) * src / dst), src);
    out[i] = {b, e};
  }
  return out;
}

}  // namespace

bridge::Bytes box_downscale(const bridge::Bytes& pixels, std::uint32_t src_w, std::uint32_t src_h, int components,
                            std::uint32_t dst_w, std::uint32_t dst_h) {
  const std::size_t k = static_cast<std::size_t>(components);
  const std::size_t src_row = static_cast<std::size_t>(src_w) * k;
  const std::size_t dst_row = static_cast<std::size_t>(dst_w) * k;
  const std::vector<Span> cols = spans(src_w, dst_w);
  const std::vector<Span> rows = spans(src_h, dst_h);
  bridge::Bytes out(dst_row * dst_h);
  // A 32-bit sum holds 16843009 pixels of value 255, which bounds the block one target pixel may
  // cover.
  std::vector<std::uint32_t> sums(dst_row);
  for (std::size_t j = 0; j < dst_h; ++j) {
    std::fill(sums.begin(), sums.end(), 0);
    for (std::uint64_t y = rows[j].begin; y < rows[j].end; ++y) {
      const std::uint8_t* src = pixels.data() + y * src_row;
      for (std::size_t i = 0; i < dst_w; ++i) {
        std::uint32_t* acc = sums.data() + i * k;
        for (std::uint64_t x = cols[i].begin; x < cols[i].end; ++x) {
          for (std::size_t c = 0; c < k; ++c) acc[c] += src[x * k + c];
        }
      }
    }
    const std::uint64_t span_h = rows[j].end - rows[j].begin;
    std::uint8_t* dst = out.data() + j * dst_row;
    for (std::size_t i = 0; i < dst_w; ++i) {
      const std::uint64_t count = (cols[i].end - cols[i].begin) * span_h;
      for (std::size_t c = 0; c < k; ++c) {
        // Adding half the count rounds to nearest, halves upwards: a sum of 10 over 4 pixels gives
        // (10 + 2) / 4 = 3.
        dst[i * k + c] = static_cast<std::uint8_t>((sums[i * k + c] + count / 2) / count);
      }
    }
  }
  return out;
}

}  // namespace folvane::compress
