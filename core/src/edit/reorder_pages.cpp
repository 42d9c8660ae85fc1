#include "edit/reorder_pages.h"

#include "edit/page_order.h"

namespace folvane::edit {

engine::Result<bridge::Unit> reorder_pages(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                           const std::vector<bridge::u32>& order) {
  switch (check_page_order(order, doc.page_count())) {
    case PageOrderCheck::invalid: return engine::EngineError::pdf("ongeldige paginavolgorde");
    case PageOrderCheck::unchanged: return bridge::Unit{};
    case PageOrderCheck::move: break;
  }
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
