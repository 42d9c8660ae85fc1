#include "engine/merge_documents.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/open_document.h"
#include "engine/page_tree_check.h"
#include "lock/lock_registry.h"
#include "merge/merged_file.h"
#include "save/pdfium_save.h"

namespace folvane::engine {
namespace {

// The merge's pages are its sources' pages in order, with the boxes and
// turn each had: their sizes as PDFium read them when the sources were
// opened (it holds those pages already), so that it does not read every
// page of the merged file again. Empty when a source's pages cannot be read.
std::vector<bridge::PdfPageSize> source_page_sizes(const Pdfium& api, const std::vector<const EngineDoc*>& sources) {
  std::vector<bridge::PdfPageSize> sizes;
  std::map<const EngineDoc*, std::vector<bridge::PdfPageSize>> of;
  for (const EngineDoc* source : sources) {
    const int count = source->page_count();
    if (count <= 0) continue;
    auto& own = of[source];
    if (own.empty()) {
      auto read = page_sizes(api, source->document(), count);
      if (!read) return {};
      own = std::move(read.value());
    }
    sizes.insert(sizes.end(), own.begin(), own.end());
  }
  return sizes;
}

}  // namespace

Result<bridge::PdfDocumentInfo> merge_documents(const Pdfium& api, DocumentTable& table,
                                                const std::vector<bridge::u32>& docs) {
  for (bridge::u32 handle : docs) {
    if (auto refused = lock::lock_guard(handle, true)) return *refused;
  }
  // Every source is found and its page tree and bounds checked (once per
  // document: the answer is kept) before any page is copied.
  std::vector<const EngineDoc*> found;
  for (bridge::u32 handle : docs) {
    const EngineDoc* source = table.find(handle);
    if (!source) return EngineError::unknown_document(handle);
    if (source->page_count() > 0) {
      if (auto refused = structure_refusal(api, *source, merge::kMergeFailed)) return *refused;
    }
    found.push_back(source);
  }

  // The files the documents are read from as they stand now, with the edits
  // made since they were opened: a document no job has changed is read from
  // the bytes PDFium reads it from, without a copy; another is written by
  // PDFium first. Each document once, however often it is listed.
  std::map<const EngineDoc*, std::span<const std::uint8_t>> files;
  std::vector<bridge::Bytes> written;
  const auto merged_from = [&](bool rewrite_all, int& pages) -> Result<bridge::Bytes> {
    std::vector<merge::MergeSource> sources;
    for (const EngineDoc* source : found) {
      if (source->page_count() <= 0) continue;
      auto& file = files[source];
      const bridge::Bytes* current = source->current_bytes();
      if (file.empty() || (rewrite_all && current && file.data() == current->data())) {
        if (current && !rewrite_all) {
          file = *current;
        } else {
          auto saved = save::pdfium_save(api, *source);
          if (!saved) return saved.error();
          file = written.emplace_back(std::move(saved.value()));
        }
      }
      sources.push_back({file, source->password()});
    }
    return merge::merged_file(sources, pages);
  };
  int pages = 0;
  auto merged = merged_from(false, pages);
  if (!merged && written.size() < files.size()) {
    // A file PDFium read but qpdf could not: merged from PDFium's rewrites.
    merged = merged_from(true, pages);
  }
  if (!merged) return merged.error();
  if (pages <= 0) return EngineError::pdf("de documenten bevatten geen pagina's");

  auto doc = load_document(api, std::move(merged.value()), std::nullopt);
  if (!doc) return doc.error();
  // The merged file is the whole new document: a save writes it as it is
  // until a job changes the document, with no rewrite by PDFium.
  doc.value()->mark_changed_as_written();
  return register_document(api, table, std::move(doc.value()), std::nullopt, source_page_sizes(api, found));
}

}  // namespace folvane::engine
