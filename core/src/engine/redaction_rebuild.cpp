#include "engine/redaction_rebuild.h"

#include <algorithm>
#include <numeric>

#include "engine/pdfium_failure.h"
#include "meta/info_reading.h"
#include "meta/metadata_snapshots.h"
#include "redact/rebuilt_file.h"
#include "save/pdfium_save.h"
#include "util/unicode_props.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::engine {

std::vector<std::string> significant_terms(const std::vector<std::string>& words) {
  std::vector<std::string> terms;
  for (const std::string& word : words) {
    std::u32string chars = util::to_code_points(util::trim_whitespace(word));
    const auto strip = [](char32_t c) { return util::is_punctuation(c) || util::is_whitespace(c); };
    std::size_t begin = 0, end = chars.size();
    while (begin < end && strip(chars[begin])) ++begin;
    while (end > begin && strip(chars[end - 1])) --end;
    const std::string lower = util::full_lower(util::to_utf8(chars.substr(begin, end - begin)));
    if (util::to_code_points(lower).size() > 2) terms.push_back(lower);
  }
  return terms;
}

std::optional<std::string> metadata_value_without_terms(const std::optional<std::string>& value,
                                                        const std::vector<std::string>& terms) {
  if (!value) return std::nullopt;
  const std::string lower = util::full_lower(*value);
  for (const std::string& term : terms) {
    if (lower.find(term) != std::string::npos) return std::nullopt;
  }
  return value;
}

Result<bridge::Unit> rebuild_after_redaction(const Pdfium& api, DocumentTable& table, bridge::u32 doc,
                                     const std::vector<std::string>& words) {
  EngineDoc* current = table.find(doc);
  if (!current) return EngineError::unknown_document(doc);
  const meta::InfoRecord meta = meta::current_metadata(doc, api, current->document());
  const std::vector<std::string> terms = significant_terms(words);
  meta::InfoRecord kept = meta;
  for (meta::InfoField f : {meta::InfoField::Title, meta::InfoField::Author, meta::InfoField::Subject,
                            meta::InfoField::Keywords, meta::InfoField::Creator, meta::InfoField::Producer}) {
    kept[f] = metadata_value_without_terms(meta[f], terms);
  }

  bridge::Bytes copied;
  {
    pdfium::ScopedDocument fresh(api, api.FPDF_CreateNewDocument());
    if (!fresh) return engine_error_from_pdfium("nieuw document kan niet worden gemaakt");
    const int count = current->page_count();
    if (count > 0) {
      std::vector<int> pages(static_cast<std::size_t>(count));
      std::iota(pages.begin(), pages.end(), 0);
      if (!api.FPDF_ImportPagesByIndex(fresh.get(), current->document(), pages.data(), pages.size(), 0)) {
        return engine_error_from_pdfium("pagina's kunnen niet worden gekopieerd");
      }
    }
    auto saved = save::pdfium_save(api, fresh.get(), current->source_bytes().size() + (1 << 16));
    if (!saved) return saved.error();
    copied = std::move(saved.value());
  }
  std::optional<redact::KeptProtection> protection;
  if (!meta::has_no_security_handler(api, current->document()) && !current->source_bytes().empty()) {
    protection = redact::KeptProtection{current->source_bytes(), current->password().value_or("")};
  }
  auto cleaned = redact::clean_rebuilt_file(copied, protection, kept);
  if (!cleaned) return cleaned.error();
  auto rebuilt = load_document(api, std::move(cleaned.value()),
                               protection ? current->password() : std::optional<std::string>{});
  if (!rebuilt) return rebuilt.error();
  rebuilt.value()->mark_changed();

  const bool none_kept =
      std::all_of(kept.values.begin(), kept.values.end(), [](const auto& v) { return !v.has_value(); });
  if (protection || none_kept) {
    meta::forget_snapshot(doc);
  } else {
    meta::store_snapshot(doc, kept);
  }
  table.put(doc, std::move(rebuilt.value()));
  return bridge::Unit{};
}

}  // namespace folvane::engine
