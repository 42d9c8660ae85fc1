#include "compress/write_document.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

#include "compress/limited_decode.h"

namespace folvane::compress {
namespace {

struct LimitReached {};

// Collects the file and stops the writer once it reaches the limit.
class BytesPipeline final : public Pipeline {
 public:
  BytesPipeline(bridge::Bytes& out, std::size_t limit) : Pipeline("folvane output", nullptr), out_(out), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    if (len >= limit_ - out_.size()) throw LimitReached{};
    out_.insert(out_.end(), data, data + len);
  }
  void finish() override {}

 private:
  bridge::Bytes& out_;
  std::size_t limit_;
};

// qpdf's writer unpacks XMP metadata streams whole in memory, whatever
// they unpack to. One that does not unpack within the cap (a Flate bomb),
// or not at all, is written as it was stored.
void keep_oversized_metadata_packed(QPDF& pdf) {
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (!object.isStream() || !object.getDict().isDictionaryOfType("/Metadata")) continue;
    if (!object.getDict().hasKey("/Filter")) continue;
    bool unpacks = false;
    try {
      unpacks = decode_stream_limited(object, kMaxUnpackedMetadataBytes).has_value();
    } catch (const std::exception&) {
    }
    if (!unpacks) object.setFilterOnWrite(false);
  }
}

// qpdf's writer gives the cross-reference stream a /Size only when the
// trailer it copies has one (it writes its own count in its place); without
// it, readers cannot tell how many entries the stream holds. A trailer that
// lacks it (readers rebuild such a file) gets one for the writer to fill.
void give_trailer_a_size(QPDF& pdf) {
  QPDFObjectHandle trailer = pdf.getTrailer();
  if (!trailer.getKey("/Size").isInteger()) trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0));
}

}  // namespace

std::optional<bridge::Bytes> write_document(QPDF& pdf, std::size_t limit) {
  keep_oversized_metadata_packed(pdf);
  give_trailer_a_size(pdf);
  bridge::Bytes out;
  out.reserve(limit);
  BytesPipeline sink(out, limit);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&sink);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(false);
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setMinimumPDFVersion("1.5");
  // The /ID follows from the content, so the same input gives the same file.
  writer.setDeterministicID(true);
  try {
    writer.write();
  } catch (const LimitReached&) {
    return std::nullopt;
  }
  return out;
}

}  // namespace folvane::compress
