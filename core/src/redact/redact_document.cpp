#include "redact/redact_document.h"

#include <qpdf/QPDF.hh>

#include "engine/page_tree_check.h"
#include "engine/redaction_rebuild.h"
#include "meta/metadata_snapshots.h"
#include "redact/read_pdf.h"
#include "redact/rebuilt_file.h"
#include "save/pdfium_save.h"

namespace folvane::redact {
namespace {

// What one reading of the document's source by qpdf tells before the work
// starts.
struct SourceLook {
  std::optional<std::string> too_large;  // the first bound its structure passes
  // qpdf's reading of it, when qpdf read it, its structure and page tree,
  // without a warning.
  std::unique_ptr<QPDF> read_clean;
};

// The source read once: its structure against its bounds, and its page
// tree, whose verdict the document keeps (page_tree_loop).
SourceLook look_at_source(const engine::EngineDoc& doc) {
  SourceLook look;
  const bridge::Bytes& file = doc.source_bytes();
  if (file.empty()) return look;
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("bron", reinterpret_cast<const char*>(file.data()), file.size(),
                           doc.password() ? doc.password()->c_str() : nullptr);
    const engine::StructureFindings found = engine::structure_findings(*pdf);
    look.too_large = found.too_large;
    if (look.too_large) return look;
    if (!doc.page_tree_loops()) doc.keep_page_tree_loops(found.loops);
    if (!doc.structure_too_large()) doc.keep_structure_too_large(std::nullopt);
    if (!pdf->anyWarnings()) look.read_clean = std::move(pdf);
  } catch (const std::exception&) {
    look.read_clean.reset();
  }
  return look;
}

}  // namespace

engine::Result<std::unique_ptr<engine::EngineDoc>> redact_document(const pdfium::Pdfium& api,
                                                                   const engine::EngineDoc& current,
                                                                   bridge::u32 handle,
                                                                   const std::vector<PageGroup>& groups,
                                                                   std::size_t& attachments_gone) {
  // A structure the rebuild would refuse is refused before PDFium writes
  // the document out.
  SourceLook look = look_at_source(current);
  if (look.too_large) return engine::EngineError::pdf(std::string(kCleanFailed) + ": " + *look.too_large);
  if (auto loop = engine::page_tree_loop(api, current)) return *loop;
  // The scratch copy: the source itself while PDFium holds nothing beyond
  // it and qpdf read it clean, so that the copy qpdf works on later is the
  // file PDFium read; else PDFium's copy of the document.
  bridge::Bytes copy;
  const bool from_source = look.read_clean && current.current_bytes() == &current.source_bytes();
  if (from_source) {
    copy = current.source_bytes();
  } else {
    auto saved = save::pdfium_save(api, current, current.source_bytes().size() + (1 << 16));
    if (!saved) return saved.error();
    copy = std::move(saved.value());
  }
  auto scratch = engine::load_document(api, std::move(copy), current.password());
  if (!scratch) return scratch.error();
  // The scratch has the document's page tree and structures: the page work
  // on it does not read the whole file again to check them.
  scratch.value()->keep_page_tree_loops(false);
  scratch.value()->keep_structure_too_large(std::nullopt);
  // qpdf's reading of the source goes on to the rewrite of the pages, and
  // the rewrite's to the rebuild: each is used while PDFium reads the
  // scratch from the bytes it was read from.
  ReadPdf read;
  if (from_source) read.give({nullptr, std::move(look.read_clean), nullptr}, &scratch.value()->source_bytes());
  auto words = redact_job(api, scratch.value().get(), handle, groups, &read);
  if (!words) return words.error();
  auto rebuilt = engine::rebuild_after_redaction(api, handle, current, *scratch.value(), words.value(),
                                                attachments_gone, &read);
  if (!rebuilt) return rebuilt.error();
  meta::forget_snapshot(handle);
  return rebuilt;
}

}  // namespace folvane::redact
