#include "meta/info_reading.h"

#include <string>

#include "meta/metadata_snapshots.h"
#include "util/utf16le_text.h"

namespace folvane::meta {

std::optional<std::string> read_info_field(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, InfoField field) {
  const std::string tag(kInfoKeys[static_cast<std::size_t>(field)]);
  const unsigned long length = api.FPDF_GetMetaText(document, tag.c_str(), nullptr, 0);
  if (length <= 2) return std::nullopt;
  bridge::Bytes buffer(length);
  const unsigned long filled = api.FPDF_GetMetaText(document, tag.c_str(), buffer.data(), length);
  if (filled > length) return std::nullopt;
  return info_value(util::pdfium_text_to_utf8(buffer.data(), filled));
}

InfoRecord read_info_record(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document) {
  InfoRecord r;
  for (std::size_t i = 0; i < kInfoFieldCount; ++i) {
    r.values[i] = read_info_field(api, document, static_cast<InfoField>(i));
  }
  return r;
}

bool has_no_security_handler(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document) {
  return api.FPDF_GetSecurityHandlerRevision(document) == -1;
}

InfoRecord current_metadata(bridge::u32 handle, const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document) {
  if (auto snapshot = find_snapshot(handle)) return normalise_producer(*snapshot);
  return normalise_producer(read_info_record(api, document));
}

}  // namespace folvane::meta
