#include "contentcut/changed_streams.h"

#include "contentcut/appended_update.h"

#include <zlib.h>

#include <optional>
#include <string>

namespace folvane::contentcut {
namespace {

// `data` deflated with zlib's default level, as qpdf compresses streams;
// nothing when zlib fails.
std::optional<std::string> deflated(const unsigned char* data, std::size_t size) {
  std::string out(compressBound(size), '\0');
  uLongf length = out.size();
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, data, size, Z_DEFAULT_COMPRESSION) != Z_OK) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace

void compress_changed_streams(QPDF& pdf) {
  for (QPDFObjectHandle object : objects_made_since_read(pdf)) {
    if (!object.isStream() || !object.getDict().getKey("/Filter").isNull()) continue;
    const auto data = object.getRawStreamData();
    if (auto packed = deflated(data->getBuffer(), data->getSize())) {
      object.replaceStreamData(*packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    }
  }
}

}  // namespace folvane::contentcut
