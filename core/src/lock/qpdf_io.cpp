/*
 * Reads a PDF from memory and writes one back to memory, turning load exceptions into a
 * LoadFailure but letting write exceptions pass to the caller.
 */
#include "lock/qpdf_io.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>

namespace folvane::lock {
namespace {

// A pipeline end that appends to a byte vector.
class BytesSink final : public Pipeline {
 public:
  explicit BytesSink(bridge::Bytes& out) : Pipeline("folvane bytes", nullptr), out_(out) {}
  void write(unsigned char const* data, size_t len) override { out_.insert(out_.end(), data, data + len); }
  void finish() override {}

 private:
  bridge::Bytes& out_;
};

}  // namespace

std::variant<std::unique_ptr<QPDF>, LoadFailure> load_pdf(std::span<const std::uint8_t> bytes, bool strict) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->setAttemptRecovery(!strict);
  try {
    pdf->processMemoryFile("document", reinterpret_cast<const char*>(bytes.data()), bytes.size(), "");
  } catch (const QPDFExc& e) {
    // Only this error code marks a password problem; other reader errors carry just their text.
    return LoadFailure{e.getErrorCode() == qpdf_e_password, e.what()};
  } catch (const std::exception& e) {
    return LoadFailure{false, e.what()};
  }
  return pdf;
}

bridge::Bytes write_pdf(QPDF& pdf, std::size_t capacity, const std::function<void(QPDFWriter&)>& configure) {
  bridge::Bytes out;
  out.reserve(capacity);
  // Declared before the writer, which keeps a pointer to it and does not own it.
  BytesSink sink(out);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&sink);
  writer.setCompressStreams(false);
  writer.setDecodeLevel(qpdf_dl_none);
  // Runs after the defaults above so that it can override them, and before write(), which acts on
  // the settings.
  configure(writer);
  writer.write();
  return out;
}

}  // namespace folvane::lock
