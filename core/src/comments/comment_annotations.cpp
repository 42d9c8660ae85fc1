/*
 * Decides which annotations are comments and carries text between their dictionary keys and UTF-8.
 * comment_at combines the index check with the subtype check and hands back an open, scoped
 * annotation, whose text the other functions can then read or write.
 */
#include "comments/comment_annotations.h"

#include <vector>

#include "pdfium/wide_string.h"
#include "util/utf8_codec.h"

namespace folvane::comments {
namespace {

using engine::EngineError;

// Strict UTF-16LE: nothing for an unpaired surrogate.
std::optional<std::string> decode_utf16le(const std::vector<pdfium::FPDF_WCHAR>& units, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The extra step of i skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
    util::append_utf8(out, c);
  }
  return out;
}

}  // namespace

bool is_comment_subtype(int subtype) {
  // The range leaves out Link (2) and FreeText (3), which lie between Text and Line.
  return subtype == pdfium::FPDF_ANNOT_TEXT || (subtype >= pdfium::FPDF_ANNOT_LINE && subtype <= pdfium::FPDF_ANNOT_INK);
}

std::string annotation_text(const Pdfium& api, pdfium::FPDF_ANNOTATION annot, const char* key) {
  if (!api.FPDFAnnot_HasKey(annot, key) || api.FPDFAnnot_GetValueType(annot, key) != pdfium::FPDF_OBJECT_STRING) {
    return {};
  }
  // Lengths are in bytes and include the two-byte terminator, so an empty string reports 2. "AB"
  // reports 6: three units are read, and the loop below drops the terminator and leaves two.
  const unsigned long length = api.FPDFAnnot_GetStringValue(annot, key, nullptr, 0);
  if (length < 3) return {};
  std::vector<pdfium::FPDF_WCHAR> buffer(length / 2 + 1, 0);
  const unsigned long read = api.FPDFAnnot_GetStringValue(annot, key, buffer.data(), length);
  // The smaller of the two lengths keeps the count inside the buffer should the second call report
  // more than the first.
  std::size_t units = std::min<std::size_t>(read, length) / 2;
  while (units > 0 && buffer[units - 1] == 0) --units;
  return decode_utf16le(buffer, units).value_or(std::string());
}

bool set_annotation_text(const Pdfium& api, pdfium::FPDF_ANNOTATION annot, const char* key, const std::string& value) {
  const auto wide = pdfium::wide_string(value);
  return api.FPDFAnnot_SetStringValue(annot, key, wide.data()) != 0;
}

engine::Result<pdfium::ScopedAnnotation> comment_at(const Pdfium& api, pdfium::FPDF_PAGE page, bridge::u32 index) {
  const int count = api.FPDFPage_GetAnnotCount(page);
  pdfium::ScopedAnnotation annot;
  // The count is tested first because a negative one would turn into a huge unsigned bound in the
  // cast.
  if (count > 0 && index < static_cast<bridge::u32>(count)) {
    annot = pdfium::ScopedAnnotation(api, api.FPDFPage_GetAnnot(page, static_cast<int>(index)));
  }
  if (!annot) return EngineError::pdf("opmerking " + std::to_string(index) + " bestaat niet");
  if (!is_comment_subtype(api.FPDFAnnot_GetSubtype(annot.get()))) {
    return EngineError::pdf("annotatie " + std::to_string(index) + " is geen opmerking");
  }
  return annot;
}

}  // namespace folvane::comments
