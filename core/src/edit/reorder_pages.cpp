#include "edit/reorder_pages.h"

#include "edit/page_order.h"
#include "engine/page_tree_check.h"

namespace folvane::edit {

engine::Result<bridge::Unit> reorder_pages(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                           const std::vector<bridge::u32>& order) {
  switch (check_page_order(order, doc.page_count())) {
    case PageOrderCheck::invalid: return engine::EngineError::pdf("ongeldige paginavolgorde");
    case PageOrderCheck::unchanged: return bridge::Unit{};
    case PageOrderCheck::move: break;
  }
  // Refused before the move as a save or a merge of the moved pages would
  // refuse it, instead of after their work.
  if (auto refused = engine::structure_refusal(api, doc, "de pagina's kunnen niet worden verplaatst")) return *refused;
  // Moving the listed pages, in the listed order, to the front makes the
  // new page i the old page order[i].
  const std::vector<int> indices(order.begin(), order.end());
  if (!api.FPDF_MovePages(doc.document(), indices.data(), static_cast<unsigned long>(indices.size()), 0)) {
    return engine::EngineError::pdf("pagina's verplaatsen mislukt");
  }
  doc.mark_changed();
  return bridge::Unit{};
}

}  // namespace folvane::edit
