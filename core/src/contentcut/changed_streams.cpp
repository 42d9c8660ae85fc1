#include "contentcut/changed_streams.h"

#include "contentcut/appended_update.h"

#include <zlib.h>

#include <optional>
#include <string>

namespace folvane::contentcut {
namespace {

// Deflates one stream after another with zlib's default level, as qpdf
// compresses streams, in one deflate state: its few hundred kilobytes,
// taken and touched afresh for each stream, cost more than compressing a
// page's content. Reset between streams, it writes what compress2 writes.
class Deflater {
 public:
  Deflater() = default;
  ~Deflater() {
    if (made_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // `data` deflated; nothing when zlib fails.
  std::optional<std::string> deflated(const unsigned char* data, std::size_t size) {
    // The state is made for the first stream and reset for each after it.
    if (!made_) {
      if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK) return std::nullopt;
      made_ = true;
    } else if (deflateReset(&z_) != Z_OK) {
      return std::nullopt;
    }
    std::string out(compressBound(size), '\0');
    // Fed as compress2 feeds it: at most what an unsigned int counts at a
    // time, the end of the input told with the last piece.
    constexpr uInt kMost = static_cast<uInt>(-1);
    std::size_t out_left = out.size(), in_left = size;
    z_.next_out = reinterpret_cast<Bytef*>(out.data());
    z_.avail_out = 0;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = 0;
    int status = Z_OK;
    do {
      if (z_.avail_out == 0) {
        z_.avail_out = out_left > kMost ? kMost : static_cast<uInt>(out_left);
        out_left -= z_.avail_out;
      }
      if (z_.avail_in == 0) {
        z_.avail_in = in_left > kMost ? kMost : static_cast<uInt>(in_left);
        in_left -= z_.avail_in;
      }
      status = deflate(&z_, in_left ? Z_NO_FLUSH : Z_FINISH);
    } while (status == Z_OK);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(z_.total_out);
    return out;
  }

 private:
  z_stream z_{};
  bool made_ = false;
};

}  // namespace

void compress_changed_streams(QPDF& pdf) {
  Deflater deflater;
  for (QPDFObjectHandle object : objects_made_since_read(pdf)) {
    if (!object.isStream() || !object.getDict().getKey("/Filter").isNull()) continue;
    const auto data = object.getRawStreamData();
    if (auto packed = deflater.deflated(data->getBuffer(), data->getSize())) {
      object.replaceStreamData(*packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    }
  }
}

}  // namespace folvane::contentcut
