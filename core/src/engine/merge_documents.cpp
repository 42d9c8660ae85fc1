#include "engine/merge_documents.h"

#include <numeric>
#include <string>

#include "engine/open_document.h"
#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "lock/lock_registry.h"

namespace folvane::engine {

Result<bridge::PdfDocumentInfo> merge_documents(const Pdfium& api, DocumentTable& table,
                                                const std::vector<bridge::u32>& docs) {
  for (bridge::u32 handle : docs) {
    if (auto refused = lock::lock_guard(handle, true)) return *refused;
  }
  // Every source's page tree is checked before any page is copied.
  for (bridge::u32 handle : docs) {
    const EngineDoc* source = table.find(handle);
    if (!source) return EngineError::unknown_document(handle);
    if (source->page_count() <= 0) continue;
    if (auto loop = page_tree_loop(api, *source)) return *loop;
  }
  pdfium::ScopedDocument merged(api, api.FPDF_CreateNewDocument());
  if (!merged) return engine_error_from_load("er kan geen nieuw document worden gemaakt");

  for (bridge::u32 handle : docs) {
    const EngineDoc* source = table.find(handle);
    if (!source) return EngineError::unknown_document(handle);
    const int count = source->page_count();
    if (count <= 0) continue;
    std::vector<int> indices(static_cast<std::size_t>(count));
    std::iota(indices.begin(), indices.end(), 0);
    const int at = api.FPDF_GetPageCount(merged.get());
    if (!api.FPDF_ImportPagesByIndex(merged.get(), source->document(), indices.data(),
                                     static_cast<unsigned long>(indices.size()), at)) {
      return engine_error_from_load("de pagina's van document " + std::to_string(handle) +
                                    " kunnen niet worden overgenomen");
    }
  }
  if (api.FPDF_GetPageCount(merged.get()) <= 0) return EngineError::pdf("de documenten bevatten geen pagina's");

  auto doc = std::make_unique<EngineDoc>(api, merged.get(), bridge::Bytes{});
  merged.release();  // the EngineDoc owns it now
  return register_document(api, table, std::move(doc), std::nullopt);
}

}  // namespace folvane::engine
