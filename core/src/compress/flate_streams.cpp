#include "compress/flate_streams.h"

#include <qpdf/Buffer.hh>
#include <zlib.h>

#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

namespace folvane::compress {
namespace {

constexpr std::uint64_t kFilterEntryCost = 19;

bool type_is(QPDFObjectHandle dict, const char* name) {
  QPDFObjectHandle type = dict.getKey("/Type");
  return type.isName() && type.getName() == name;
}

// Streams the writer handles itself: the input's object and cross-reference
// streams are not written at all, and qpdf writes XMP metadata unfiltered
// whatever it was (so that it stays readable as PDF/A asks).
bool written_by_qpdf_rules(QPDFObjectHandle dict) {
  return type_is(dict, "/ObjStm") || type_is(dict, "/XRef") || type_is(dict, "/Metadata");
}

}  // namespace

bridge::Bytes deflate_best(const std::uint8_t* data, std::size_t size) {
  uLongf out_size = compressBound(static_cast<uLong>(size));
  bridge::Bytes out(out_size);
  if (compress2(out.data(), &out_size, data, static_cast<uLong>(size), 9) != Z_OK) {
    throw std::runtime_error("zlib compression failed");
  }
  out.resize(out_size);
  return out;
}

void flate_if_unfiltered(QPDFObjectHandle object) {
  try {
    if (!object.isStream()) return;
    QPDFObjectHandle dict = object.getDict();
    if (dict.hasKey("/Filter") || written_by_qpdf_rules(dict)) return;
    std::shared_ptr<Buffer> stored = object.getRawStreamData();
    const bridge::Bytes packed = deflate_best(stored->getBuffer(), stored->getSize());
    if (packed.size() + kFilterEntryCost >= stored->getSize()) return;
    auto data = std::make_shared<Buffer>(packed.size());
    std::memcpy(data->getBuffer(), packed.data(), packed.size());
    object.replaceStreamData(data, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  } catch (const std::exception&) {
    // A stream that cannot be read is written as it was stored.
  }
}

}  // namespace folvane::compress
