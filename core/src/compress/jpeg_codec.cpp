/*
 * Converts between JPEG data and plain pixel rows through libjpeg, turning its fatal errors into
 * empty results. decode_jpeg and encode_jpeg check geometry and sizes first, then drive a Decoder
 * or Encoder that owns the libjpeg state for one image. Decoding needs a fixed order: read_header,
 * header_matches, then decode_into on a buffer sized from the expected geometry. An error during
 * one of these operations jumps back to its setjmp and returns false, and the wrapper's destructor
 * then releases the libjpeg state.
 */
#include "compress/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "compress/limited_decode.h"

namespace folvane::compress {
namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back to the setjmp of the operation that is running. Each operation below
// keeps only plain values between its setjmp and the libjpeg calls, so the
// jump skips no destructor.
struct ErrorManager {
  // Must stay the first member: libjpeg holds a pointer to pub, and the handlers cast it back to
  // the whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int warnings = 0;
};

extern "C" void jpeg_error_jump(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Messages are never printed; warnings (level -1: damaged data that libjpeg
// papers over) are counted.
extern "C" void jpeg_count_warning(j_common_ptr cinfo, int level) {
  if (level < 0) ++reinterpret_cast<ErrorManager*>(cinfo->err)->warnings;
}

template <class Cinfo>
void install(ErrorManager& err, Cinfo& cinfo) {
  // jpeg_std_error fills the whole handler table with defaults, so the two replacements have to
  // come after it.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpeg_error_jump;
  err.pub.emit_message = jpeg_count_warning;
}

class Decoder {
 public:
  Decoder() {
    install(err_, cinfo_);
    jpeg_create_decompress(&cinfo_);
    // Whole-image buffers (progressive and multi-scan files) may not grow
    // beyond the cap on decoded images; past it libjpeg fails instead.
    cinfo_.mem->max_memory_to_use = static_cast<long>(kMaxDecodedImageBytes);
  }
  ~Decoder() { jpeg_destroy_decompress(&cinfo_); }
  // A copy's cinfo_ would still point at the err_ of the original, and both destructors would
  // release the same libjpeg memory.
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  bool read_header(const std::uint8_t* data, std::size_t size) {
    // Each operation sets the jump target anew, because a jmp_buf is no longer valid once the
    // function that filled it has returned.
    if (setjmp(err_.jump)) return false;
    // libjpeg reads straight from the caller's memory, so the JPEG bytes must stay in place until
    // decoding is done.
    jpeg_mem_src(&cinfo_, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&cinfo_, TRUE) == JPEG_HEADER_OK;
  }

  // Guards the pixel buffer: decode_into writes as many rows as the header announces, while the
  // buffer is sized from `expected`. A header of 200 rows against an expected 100 would write past
  // its end.
  bool header_matches(const JpegGeometry& expected) const {
    if (cinfo_.image_width != expected.width || cinfo_.image_height != expected.height) return false;
    if (cinfo_.data_precision != 8 || cinfo_.num_components != expected.components) return false;
    if (expected.components == 1) return cinfo_.jpeg_color_space == JCS_GRAYSCALE;
    return cinfo_.jpeg_color_space == JCS_YCbCr || cinfo_.jpeg_color_space == JCS_RGB;
  }

  // `out` holds height rows of width × components bytes.
  bool decode_into(std::uint8_t* out, std::size_t row_bytes, int components) {
    if (setjmp(err_.jump)) return false;
    // The output colour space can only be chosen between reading the header and starting
    // decompression; it fixes the bytes per pixel at 1 or 3.
    cinfo_.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo_);
    if (cinfo_.output_components != components) return false;
    while (cinfo_.output_scanline < cinfo_.output_height) {
      // For a 200 pixel wide RGB image row_bytes is 600, so scanline 10 starts at byte 6000.
      JSAMPROW row = out + static_cast<std::size_t>(cinfo_.output_scanline) * row_bytes;
      if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&cinfo_);
    // The count runs from the header onwards, so a warning at any stage rejects the image even
    // though all its rows were filled.
    return err_.warnings == 0;
  }

 private:
  ErrorManager err_;
  jpeg_decompress_struct cinfo_{};
};

class Encoder {
 public:
  Encoder() {
    install(err_, cinfo_);
    jpeg_create_compress(&cinfo_);
  }
  ~Encoder() {
    jpeg_destroy_compress(&cinfo_);
    // With out_ starting as null, jpeg_mem_dest allocates the buffer with malloc and leaves
    // freeing it to the caller; jpeg_destroy_compress does not do so.
    std::free(out_);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  bool encode(const std::uint8_t* pixels, const JpegGeometry& g, int quality) {
    if (setjmp(err_.jump)) return false;
    jpeg_mem_dest(&cinfo_, &out_, &out_size_);
    cinfo_.image_width = g.width;
    cinfo_.image_height = g.height;
    cinfo_.input_components = g.components;
    cinfo_.in_color_space = g.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults depends on in_color_space and resets the other parameters, so it comes
    // after the former and before quality and optimize_coding.
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, quality, TRUE);
    cinfo_.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo_, TRUE);
    const std::size_t row_bytes = static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.components);
    while (cinfo_.next_scanline < cinfo_.image_height) {
      // The cast only satisfies libjpeg's non-const row type; compression reads the pixels and
      // does not write to them.
      JSAMPROW row = const_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(cinfo_.next_scanline) * row_bytes;
      jpeg_write_scanlines(&cinfo_, &row, 1);
    }
    jpeg_finish_compress(&cinfo_);
    return true;
  }

  // Meaningful only after encode returned true, since the final size is set when compression
  // finishes.
  bridge::Bytes bytes() const { return bridge::Bytes(out_, out_ + out_size_); }

 private:
  ErrorManager err_;
  jpeg_compress_struct cinfo_{};
  unsigned char* out_ = nullptr;
  unsigned long out_size_ = 0;
};

bool plausible(const JpegGeometry& g) {
  return g.width >= 1 && g.height >= 1 && (g.components == 1 || g.components == 3);
}

}  // namespace

std::optional<bridge::Bytes> decode_jpeg(const std::uint8_t* jpeg, std::size_t size, const JpegGeometry& expected) {
  if (!plausible(expected) || size == 0) return std::nullopt;
  const auto bytes = decoded_size(expected.width, expected.height, static_cast<std::uint64_t>(expected.components));
  if (!bytes || *bytes > kMaxDecodedImageBytes) return std::nullopt;
  Decoder decoder;
  if (!decoder.read_header(jpeg, size) || !decoder.header_matches(expected)) return std::nullopt;
  // Allocated only once the header agrees, and held outside the method that calls setjmp, so a
  // jump does not skip its destructor.
  bridge::Bytes pixels(static_cast<std::size_t>(*bytes));
  const std::size_t row_bytes = static_cast<std::size_t>(expected.width) * static_cast<std::size_t>(expected.components);
  if (!decoder.decode_into(pixels.data(), row_bytes, expected.components)) return std::nullopt;
  return pixels;
}

std::optional<bridge::Bytes> encode_jpeg(const bridge::Bytes& pixels, const JpegGeometry& geometry, int quality) {
  if (!plausible(geometry) || quality < 1 || quality > 100) return std::nullopt;
  const auto bytes = decoded_size(geometry.width, geometry.height, static_cast<std::uint64_t>(geometry.components));
  // A 100 × 50 RGB image needs 15000 bytes; a shorter buffer is refused because the encoder would
  // read past its end, and surplus bytes are ignored.
  if (!bytes || pixels.size() < *bytes) return std::nullopt;
  Encoder encoder;
  if (!encoder.encode(pixels.data(), geometry, quality)) return std::nullopt;
  return encoder.bytes();
}

}  // namespace folvane::compress
