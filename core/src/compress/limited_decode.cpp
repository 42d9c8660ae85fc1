#include "compress/limited_decode.h"

#include <qpdf/Pipeline.hh>

#include <stdexcept>
#include <vector>

namespace folvane::compress {
namespace {

// Collects decoded bytes up to a limit and stops the decoding the moment
// the limit is passed (qpdf turns the exception into a failed pipe).
class LimitingPipeline final : public Pipeline {
 public:
  // The whole limit is reserved at once: a genuine image fills it, and
  // pages of it that a short stream never touches cost no memory.
  explicit LimitingPipeline(std::uint64_t limit) : Pipeline("folvane limit", nullptr), limit_(limit) {
    out_.reserve(static_cast<std::size_t>(limit));
  }

  void write(unsigned char const* data, size_t len) override {
    if (len > limit_ - out_.size()) {
      exceeded_ = true;
      throw std::runtime_error("decoded data exceeds its limit");
    }
    out_.insert(out_.end(), data, data + len);
  }
  void finish() override {}

  bool exceeded() const { return exceeded_; }
  bridge::Bytes take() { return std::move(out_); }

 private:
  std::uint64_t limit_;
  bool exceeded_ = false;
  bridge::Bytes out_;
};

std::optional<std::uint64_t> parm_or(QPDFObjectHandle parms, const char* key, std::uint64_t fallback) {
  QPDFObjectHandle v = parms.getKey(key);
  if (v.isNull()) return fallback;
  if (!v.isInteger() || v.getIntValue() < 0) return std::nullopt;
  return static_cast<std::uint64_t>(v.getIntValue());
}

}  // namespace

bool predictor_rows_fit(QPDFObjectHandle dict, std::uint64_t limit) {
  QPDFObjectHandle parms = dict.getKey("/DecodeParms");
  std::vector<QPDFObjectHandle> list = parms.isArray() ? parms.getArrayAsVector() : std::vector{parms};
  for (QPDFObjectHandle p : list) {
    if (!p.isDictionary()) continue;
    const auto predictor = parm_or(p, "/Predictor", 1);
    if (!predictor || *predictor < 2) continue;
    const auto columns = parm_or(p, "/Columns", 1);
    const auto colors = parm_or(p, "/Colors", 1);
    const auto bits = parm_or(p, "/BitsPerComponent", 8);
    if (!columns || !colors || !bits) continue;
    const auto row_bits = decoded_size(*columns, *colors, *bits);
    if (!row_bits || *row_bits / 8 > limit) return false;
  }
  return true;
}

std::optional<std::uint64_t> decoded_size(std::uint64_t width, std::uint64_t height, std::uint64_t components) {
  std::uint64_t area = 0, size = 0;
  if (__builtin_mul_overflow(width, height, &area) || __builtin_mul_overflow(area, components, &size)) {
    return std::nullopt;
  }
  return size;
}

std::optional<bridge::Bytes> decode_stream_limited(QPDFObjectHandle stream, std::uint64_t limit) {
  if (!stream.isStream() || !predictor_rows_fit(stream.getDict(), limit)) return std::nullopt;
  LimitingPipeline sink(limit);
  bool filtered = false;
  // Filters qpdf cannot decode at this level leave `filtered` false: the
  // bytes that arrived then are the raw ones, not the content.
  const bool ok = stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized, true, false);
  if (!ok || !filtered || sink.exceeded()) return std::nullopt;
  return sink.take();
}

}  // namespace folvane::compress
