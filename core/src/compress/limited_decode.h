// Decoding a stream through its filter chain under an output limit. The
// limit is enforced while the filters run: the pipeline gives up as soon as
// the output passes it, so a stream that inflates far beyond what its
// dictionary promises costs no more memory than the promise.
#pragma once

#include <cstdint>
#include <optional>

#include "compress/qpdf_model.h"
#include "folvane/bridge/types.h"

namespace folvane::compress {

// No image or mask whose decoded size (width × height × components, as its
// dictionary declares) exceeds this is ever decoded: it stays as it is.
inline constexpr std::uint64_t kMaxDecodedImageBytes = std::uint64_t{512} << 20;

// width × height × components, or nothing when the product does not fit in
// 64 bits.
std::optional<std::uint64_t> decoded_size(std::uint64_t width, std::uint64_t height, std::uint64_t components);

// Whether every predictor row the stream's decode parameters declare fits
// within `limit` bytes. The decoder allocates such a row before the first
// byte arrives, so a row of gigabytes must be refused before decoding.
bool predictor_rows_fit(QPDFObjectHandle dict, std::uint64_t limit);

// The stream's content decoded through its whole filter chain (with its
// decode parameters), or nothing when a filter is unknown or fails, or when
// the output (or one predictor row) would exceed `limit` bytes. Lossy
// filters (DCTDecode) are not decoded here.
std::optional<bridge::Bytes> decode_stream_limited(QPDFObjectHandle stream, std::uint64_t limit);

}  // namespace folvane::compress
