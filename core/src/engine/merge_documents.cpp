#include "engine/merge_documents.h"

#include <string>

#include "engine/open_document.h"
#include "engine/page_tree_check.h"
#include "lock/lock_registry.h"
#include "merge/merged_file.h"
#include "navigation/structure_bounds.h"
#include "save/pdfium_save.h"

namespace folvane::engine {

Result<bridge::PdfDocumentInfo> merge_documents(const Pdfium& api, DocumentTable& table,
                                                const std::vector<bridge::u32>& docs) {
  for (bridge::u32 handle : docs) {
    if (auto refused = lock::lock_guard(handle, true)) return *refused;
  }
  // Every source is found and its page tree checked before any page is copied.
  std::vector<const EngineDoc*> found;
  for (bridge::u32 handle : docs) {
    const EngineDoc* source = table.find(handle);
    if (!source) return EngineError::unknown_document(handle);
    if (source->page_count() > 0) {
      if (auto loop = page_tree_loop(api, *source)) return *loop;
      if (auto why = navigation::structure_too_large(source->source_bytes(), source->password())) {
        return EngineError::pdf(std::string(merge::kMergeFailed) + ": " + *why);
      }
    }
    found.push_back(source);
  }

  std::vector<merge::MergeSource> sources;
  for (const EngineDoc* source : found) {
    if (source->page_count() <= 0) continue;
    // As the document stands now, with the edits made since it was opened.
    auto file = save::pdfium_save(api, *source);
    if (!file) return file.error();
    sources.push_back({std::move(file.value()), source->password()});
  }
  int pages = 0;
  auto merged = merge::merged_file(std::move(sources), pages);
  if (!merged) return merged.error();
  if (pages <= 0) return EngineError::pdf("de documenten bevatten geen pagina's");

  auto doc = load_document(api, std::move(merged.value()), std::nullopt);
  if (!doc) return doc.error();
  return register_document(api, table, std::move(doc.value()), std::nullopt);
}

}  // namespace folvane::engine
