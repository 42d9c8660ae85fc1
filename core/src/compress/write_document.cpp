#include "compress/write_document.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

namespace folvane::compress {
namespace {

class BytesPipeline final : public Pipeline {
 public:
  explicit BytesPipeline(bridge::Bytes& out) : Pipeline("folvane output", nullptr), out_(out) {}
  void write(unsigned char const* data, size_t len) override { out_.insert(out_.end(), data, data + len); }
  void finish() override {}

 private:
  bridge::Bytes& out_;
};

}  // namespace

bridge::Bytes write_document(QPDF& pdf, std::size_t reserve) {
  bridge::Bytes out;
  out.reserve(reserve);
  BytesPipeline sink(out);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&sink);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(false);
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setMinimumPDFVersion("1.5");
  // The /ID follows from the content, so the same input gives the same file.
  writer.setDeterministicID(true);
  writer.write();
  return out;
}

}  // namespace folvane::compress
