/*
 * Pipes each object stream's decoded data into a counter that stores nothing, and stops at the
 * first one over the cap.
 */
#include "compress/object_stream_guard.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <exception>
#include <set>
#include <stdexcept>

#include "compress/limited_decode.h"

namespace folvane::compress {
namespace {

// Counts what passes and gives up once the count passes the limit.
class CountingPipeline final : public Pipeline {
 public:
  explicit CountingPipeline(std::uint64_t limit) : Pipeline("folvane count", nullptr), limit_(limit) {}
  void write(unsigned char const*, size_t len) override {
    // Subtracting cannot wrap, as count_ never passes limit_. With a limit of 100 and 90 counted,
    // 10 more bytes pass and 11 throw.
    if (len > limit_ - count_) {
      exceeded_ = true;
      throw std::runtime_error("unpacked data exceeds its limit");
    }
    count_ += len;
  }
  void finish() override {}
  bool exceeded() const { return exceeded_; }

 private:
  std::uint64_t limit_;
  std::uint64_t count_ = 0;
  bool exceeded_ = false;
};

}  // namespace

bool has_oversized_object_stream(QPDF& pdf) {
  std::set<int> numbers;
  for (const auto& [id, entry] : pdf.getXRefTable()) {
    // Type 2 marks an object held in an object stream; the set keeps each container once.
    if (entry.getType() == 2) numbers.insert(entry.getObjStreamNumber());
  }
  for (int number : numbers) {
    CountingPipeline counter(kMaxObjectStreamBytes);
    try {
      QPDFObjectHandle stream = pdf.getObjectByID(number, 0);
      if (!stream.isStream()) continue;
      if (!predictor_rows_fit(stream.getDict(), kMaxObjectStreamBytes)) return true;
      bool filtered = false;
      stream.pipeStreamData(&counter, &filtered, 0, qpdf_dl_specialized, true, false);
    } catch (const std::exception&) {
    }
    // Only the flag tells the counter's throw from an ordinary decode error, as both are swallowed
    // above.
    if (counter.exceeded()) return true;
  }
  return false;
}

}  // namespace folvane::compress
