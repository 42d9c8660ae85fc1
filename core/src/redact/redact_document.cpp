#include "redact/redact_document.h"

#include "engine/page_tree_check.h"
#include "engine/redaction_rebuild.h"
#include "meta/metadata_snapshots.h"
#include "navigation/structure_bounds.h"
#include "redact/rebuilt_file.h"
#include "save/pdfium_save.h"

namespace folvane::redact {

engine::Result<std::unique_ptr<engine::EngineDoc>> redact_document(const pdfium::Pdfium& api,
                                                                   const engine::EngineDoc& current,
                                                                   bridge::u32 handle,
                                                                   const std::vector<PageGroup>& groups,
                                                                   std::size_t& attachments_gone) {
  // A structure the rebuild would refuse is refused before PDFium writes
  // the document out.
  if (auto why = navigation::structure_too_large(current.source_bytes(), current.password())) {
    return engine::EngineError::pdf(std::string(kCleanFailed) + ": " + *why);
  }
  auto copy = save::pdfium_save(api, current.document(), current.source_bytes().size() + (1 << 16));
  if (!copy) return copy.error();
  if (auto loop = engine::page_tree_loop(copy.value(), current.password())) return *loop;
  auto scratch = engine::load_document(api, std::move(copy.value()), current.password());
  if (!scratch) return scratch.error();
  // The scratch's bytes are the copy just checked: the page work on it
  // does not read the whole file again to check its tree.
  scratch.value()->keep_page_tree_loops(false);
  auto words = redact_job(api, scratch.value().get(), handle, groups);
  if (!words) return words.error();
  auto rebuilt = engine::rebuild_after_redaction(api, handle, current, *scratch.value(), words.value(),
                                                attachments_gone);
  if (!rebuilt) return rebuilt.error();
  meta::forget_snapshot(handle);
  return rebuilt;
}

}  // namespace folvane::redact
