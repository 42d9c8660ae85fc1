#include "engine/redaction_rebuild.h"

#include <algorithm>

#include "meta/info_reading.h"
#include "redact/pdf_pages_text.h"
#include "redact/read_pdf.h"
#include "redact/rebuilt_file.h"
#include "redact/term_removal.h"
#include "save/pdfium_save.h"
#include "util/unicode_props.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::engine {

std::vector<redact::RedactedTerm> significant_terms(const std::vector<redact::RedactedWord>& words) {
  std::vector<redact::RedactedTerm> terms;
  for (const redact::RedactedWord& word : words) {
    std::u32string chars = util::to_code_points(util::trim_whitespace(word.text));
    const auto strip = [](char32_t c) { return util::is_punctuation(c) || util::is_whitespace(c); };
    std::size_t begin = 0, end = chars.size();
    while (begin < end && strip(chars[begin])) ++begin;
    while (end > begin && strip(chars[end - 1])) --end;
    const std::string lower = util::full_lower(util::to_utf8(chars.substr(begin, end - begin)));
    // Punctuation taken off a side stands between the term and any word
    // character there.
    const bool whole = (begin > 0 || !word.word_before) && (end < chars.size() || !word.word_after);
    if (util::to_code_points(lower).size() > 2) terms.push_back({lower, whole});
  }
  return terms;
}

std::optional<std::string> metadata_value_without_terms(const std::optional<std::string>& value,
                                                        const std::vector<redact::RedactedTerm>& terms) {
  if (!value) return std::nullopt;
  std::string kept = redact::TermRemoval(terms).without_terms(*value);
  if (kept.empty() && !value->empty()) return std::nullopt;
  return kept;
}

Result<std::unique_ptr<EngineDoc>> rebuild_after_redaction(const Pdfium& api, bridge::u32 handle,
                                                           const EngineDoc& original, const EngineDoc& redacted,
                                                           const std::vector<redact::RedactedWord>& words,
                                                           std::size_t& attachments_gone, redact::ReadPdf* read) {
  const meta::InfoRecord meta = meta::current_metadata(handle, api, original.document());
  const std::vector<redact::RedactedTerm> terms = significant_terms(words);
  meta::InfoRecord kept = meta;
  for (meta::InfoField f : {meta::InfoField::Title, meta::InfoField::Author, meta::InfoField::Subject,
                            meta::InfoField::Keywords, meta::InfoField::Creator, meta::InfoField::Producer}) {
    kept[f] = metadata_value_without_terms(meta[f], terms);
  }
  // PDFium writes the redacted document out only when it holds more than
  // the bytes it reads it from, the last rewrite of its pages; the bytes it
  // was loaded from (the user's file itself, perhaps) it writes as it read
  // them.
  bridge::Bytes saved;
  const bridge::Bytes* written = redacted.current_bytes();
  if (written == &redacted.source_bytes()) written = nullptr;
  if (!written) {
    auto save = save::pdfium_save(api, redacted, original.source_bytes().size() + (1 << 16));
    if (!save) return save.error();
    saved = std::move(save.value());
    written = &saved;
  }
  std::optional<redact::KeptProtection> protection;
  if (!meta::has_no_security_handler(api, original.document()) && !original.source_bytes().empty()) {
    protection = redact::KeptProtection{original.source_bytes(), original.password().value_or("")};
  }
  // qpdf's reading of those bytes, when the pages' last rewrite handed it
  // on, is cleaned as it is.
  redact::QpdfReading reading = read ? read->take(written != &saved ? written : nullptr) : redact::QpdfReading{};
  auto cleaned = reading.pdf ? redact::clean_read_file(*reading.pdf, written->size(), protection, kept, terms,
                                                       redact::pdf_pages_text(api))
                              : redact::clean_rebuilt_file(*written, redacted.password(), protection, kept, terms,
                                                           redact::pdf_pages_text(api));
  if (!cleaned) return cleaned.error();
  attachments_gone = cleaned.value().attachments_gone;
  auto rebuilt = load_document(api, std::move(cleaned.value().bytes),
                               protection ? original.password() : std::optional<std::string>{});
  if (!rebuilt) return rebuilt.error();
  // The cleaned bytes are the whole redacted document: a save writes them
  // as they are until something else changes it.
  rebuilt.value()->mark_changed_as_written();
  return rebuilt;
}

}  // namespace folvane::engine
