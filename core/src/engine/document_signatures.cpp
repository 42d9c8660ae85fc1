/*
 * Collects the raw signatures of a document, by preference from the fields read out of the file's
 * bytes and otherwise through PDFium's getters. raw_signatures calls distinct_raw_signatures,
 * which hands PDFium's count and a field reader to signatures_read, where the source is picked.
 * The distinct values travel with `of`, which has one entry per signature, and raw_signatures
 * spreads them out again.
 */
#include "engine/document_signatures.h"

#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "lock/signature_fields.h"

#include "util/utf16le_text.h"

namespace folvane::engine {
namespace {

// Runs a PDFium getter twice: once for the length, once to fill the buffer.
template <class Getter>
bridge::Bytes read_buffer(Getter&& get) {
  const unsigned long length = get(nullptr, 0);
  if (length == 0) return {};
  bridge::Bytes buffer(length);
  const unsigned long filled = get(buffer.data(), length);
  // A second call that reports more than the buffer holds leaves it empty instead of passing on
  // partial bytes; a smaller count shortens it.
  buffer.resize(filled <= length ? filled : 0);
  return buffer;
}

}  // namespace

std::vector<lock::RawSignature> raw_signatures(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                               std::span<const std::uint8_t> file) {
  const lock::DistinctSignatures read = distinct_raw_signatures(api, document, file);
  return lock::spread(read.values, read.of);
}

lock::DistinctSignatures distinct_raw_signatures(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                 std::span<const std::uint8_t> file) {
  return signatures_read(api, document, api.FPDF_GetSignatureCount(document),
                         [file]() -> std::optional<lock::DistinctSignatures> {
                           // No bytes means no field reading, which sends signatures_read to
                           // PDFium's getters.
                           if (file.empty()) return std::nullopt;
                           return lock::signature_values(file);
                         });
}

lock::DistinctSignatures signatures_read(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, int count,
                                         const SignatureFieldsReading& read_fields) {
  // Without signatures the fields are not read at all.
  if (count <= 0) return {};
  std::optional<lock::DistinctSignatures> fields = read_fields();
  // The fields are used only when they give as many signatures as PDFium counts: two against a
  // count of three are discarded, and all three are read through PDFium.
  if (fields && fields->of.size() == static_cast<std::size_t>(count)) return std::move(*fields);
  std::vector<lock::RawSignature> out;
  for (int i = 0; i < count; ++i) {
    // A signature PDFium does not return still adds its empty record, so positions keep matching
    // PDFium's indices.
    lock::RawSignature raw;
    pdfium::FPDF_SIGNATURE signature = api.FPDF_GetSignatureObject(document, i);
    if (signature) {
      raw.contents = read_buffer([&](void* buf, unsigned long len) {
        return api.FPDFSignatureObj_GetContents(signature, buf, len);
      });
      const bridge::Bytes time = read_buffer([&](void* buf, unsigned long len) {
        return api.FPDFSignatureObj_GetTime(signature, static_cast<char*>(buf), len);
      });
      raw.time.assign(time.begin(), time.end());
      if (!raw.time.empty() && raw.time.back() == '\0') raw.time.pop_back();
      const bridge::Bytes reason = read_buffer([&](void* buf, unsigned long len) {
        return api.FPDFSignatureObj_GetReason(signature, buf, len);
      });
      raw.reason = util::pdfium_text_to_utf8(reason.data(), reason.size());
      const bridge::Bytes sub_filter = read_buffer([&](void* buf, unsigned long len) {
        return api.FPDFSignatureObj_GetSubFilter(signature, static_cast<char*>(buf), len);
      });
      raw.sub_filter.assign(sub_filter.begin(), sub_filter.end());
      if (!raw.sub_filter.empty() && raw.sub_filter.back() == '\0') raw.sub_filter.pop_back();
      // A byte range of another length than two ranges stays empty, which
      // the check refuses.
      int range[4] = {};
      // The first call only asks for the number of values, so the fixed array is filled only when
      // there are exactly four.
      if (api.FPDFSignatureObj_GetByteRange(signature, nullptr, 0) == 4 &&
          api.FPDFSignatureObj_GetByteRange(signature, range, 4) == 4) {
        raw.byte_range.assign(std::begin(range), std::end(range));
      }
    }
    out.push_back(std::move(raw));
  }
  return lock::distinct_signatures(std::move(out));
}

}  // namespace folvane::engine
