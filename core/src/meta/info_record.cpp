#include "meta/info_record.h"

#include "pdfstr/pdf_strings.h"
#include "util/unicode_whitespace.h"

namespace folvane::meta {
namespace {

bool names_pdfium(const std::optional<std::string>& value) {
  if (!value) return false;
  const std::string_view v = util::trim_whitespace(*value);
  constexpr std::string_view kName = "pdfium";
  if (v.size() != kName.size()) return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

std::optional<std::string> display_date(const std::optional<std::string>& date) {
  if (!date) return std::nullopt;
  return pdfstr::pdf_date_display(*date);
}

}  // namespace

std::optional<std::string> info_value(std::string_view text) {
  const std::string_view trimmed = util::trim_whitespace(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

InfoRecord normalise_producer(const InfoRecord& record) {
  InfoRecord out = record;
  if (!names_pdfium(record[InfoField::Creator]) && !names_pdfium(record[InfoField::Producer])) return out;
  for (InfoField f : {InfoField::Creator, InfoField::Producer}) {
    if (!out[f] || names_pdfium(out[f])) out[f] = std::string(kProductName);
  }
  return out;
}

bridge::PdfMetadata to_pdf_metadata(const InfoRecord& r, bool editable) {
  bridge::PdfMetadata m;
  m.title = r[InfoField::Title];
  m.author = r[InfoField::Author];
  m.subject = r[InfoField::Subject];
  m.keywords = r[InfoField::Keywords];
  m.creator = r[InfoField::Creator];
  m.producer = r[InfoField::Producer];
  m.created = display_date(r[InfoField::CreationDate]);
  m.modified = display_date(r[InfoField::ModDate]);
  m.editable = editable;
  return m;
}

std::optional<InfoRecord> apply_metadata_edit(const InfoRecord& current, const bridge::PdfMetadataEdit& edit,
                                              std::string_view mod_date) {
  const std::optional<std::string>* edited[] = {&edit.title,   &edit.author,  &edit.subject,
                                                &edit.keywords, &edit.creator, &edit.producer};
  InfoRecord next = current;
  bool changed = false;
  for (std::size_t i = 0; i < std::size(edited); ++i) {
    const std::optional<std::string>& in = *edited[i];
    std::optional<std::string> value = in ? info_value(*in) : std::nullopt;
    if (value != current.values[i]) changed = true;
    next.values[i] = std::move(value);
  }
  if (!changed) return std::nullopt;
  next[InfoField::ModDate] = std::string(mod_date);
  return next;
}

}  // namespace folvane::meta
