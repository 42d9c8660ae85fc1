// Which pages of a document have a font of vertical writing
// (has_vertical_font), found once for the document as it is (its
// generation) and kept with it (EngineDoc::kept_reading), so that the
// search panel, which asks page by page, reads vertical writing only where
// there is some. The document is read from the bytes PDFium reads it from,
// or, when PDFium holds changes those bytes do not, from PDFium's own write
// of it, which is kept with the pages. The pages are found in one walk of the page tree that lets go of
// each page once looked at: the walk holds what pages share and one page at
// a time, never every page of the file, and what is kept is the number and
// place of each page found.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/engine_doc.h"
#include "pdfium/pdfium_api.h"
#include "save/page_walk.h"

namespace folvane::search {

class VerticalPages {
 public:
  // The pages of `doc` as it is now; none where it cannot be written or
  // qpdf does not read it as the same pages.
  static std::shared_ptr<const VerticalPages> of(const pdfium::Pdfium& api, const engine::EngineDoc& doc);

  // Where the page stands, when it has a font of vertical writing.
  std::optional<save::PagePlace> page(bridge::u32 index) const;
  // The bytes the pages were found in; null when none were.
  const bridge::Bytes* bytes() const { return bytes_; }

 private:
  void find(const engine::EngineDoc& doc);

  std::uint64_t generation_ = 0;
  bridge::Bytes written_;  // PDFium's write of the document, when read from it
  const bridge::Bytes* bytes_ = nullptr;
  std::vector<std::pair<bridge::u32, save::PagePlace>> pages_;  // by page number
};

}  // namespace folvane::search
