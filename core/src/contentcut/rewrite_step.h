// The one step in which a document's pages are changed through qpdf: the
// bytes the document is read from are read with qpdf, the caller changes
// the pages, the copy is written and read back by PDFium, and it takes the
// document's place only when it reads back as the caller requires.
#pragma once

#include <functional>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/content_items.h"
#include "contentcut/qpdf_reading.h"
#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::contentcut {

// The bytes the document is read from when PDFium's copy holds nothing
// more, else PDFium's save of it (into `saved`).
engine::Result<const bridge::Bytes*> document_bytes(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                    bridge::Bytes& saved);

struct RewriteStep {
  // Given the copy, its pages (see only_pages_of_update) and those of its
  // pages parsed before (none when there are none): whether it changed
  // something.
  std::function<bool(QPDF&, std::vector<QPDFPageObjectHelper>&, PagesParsed*)> change;
  // Given the copy as PDFium read it back: whether it may take the
  // document's place. Empty: any copy with as many pages may.
  std::function<engine::Result<bool>(pdfium::FPDF_DOCUMENT)> holds;
  // qpdf's reading of the document's bytes, taken when it is of them and
  // given the copy's reading after (ReadPdf); may be null.
  ReadPdf* read = nullptr;
  // Streams the change did not make are copied as they are stored, not
  // decoded and compressed anew.
  bool streams_as_stored = false;
  // When given, the pages the change may touch (by index): the copy is the
  // document's bytes with the change appended as an update
  // (appended_update) rather than a whole new file, where it can be.
  // Nothing the change does may reach beyond these pages and what they
  // draw, and the copy is never written out as it is (a save writes the
  // document anew): the bytes before the update still hold what it
  // replaced.
  const std::vector<std::uint32_t>* update_of = nullptr;
  // With update_of: the change is given only the pages update_of names, in
  // its order, found by going down the page tree (page_by_counts) where it
  // leads there, so that the copy's reading holds those pages and the nodes
  // above them rather than every page; otherwise taken from the whole list.
  bool only_pages_of_update = false;
  // With only_pages_of_update: pages (by index) the change reads but does
  // not change, given to it after update_of's and kept in the reading.
  const std::vector<std::uint32_t>* also_read = nullptr;
  const char* name = "inhoud";  // how qpdf names the copy in its messages
};

// True when the copy took the document's place; false when nothing changed:
// the copy could not be read as the same pages, `change` changed nothing,
// the copy could not be written or read back, or it did not hold. Bytes
// PDFium did not write that qpdf read only with warnings (a damaged file)
// may be read otherwise by PDFium: the step then starts again from PDFium's
// save of the document.
engine::Result<bool> rewrite_document(const pdfium::Pdfium& api, engine::EngineDoc& doc, const RewriteStep& step);

// rewrite_document of page `page_index` alone: `change` is given the copy
// and that page, found without listing every page, and the change is
// appended to the document's bytes as an update where it can be, else
// written whole with the streams it did not make copied as stored.
using PageChange = std::function<bool(QPDF&, QPDFPageObjectHelper)>;
engine::Result<bool> rewrite_page(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                  const PageChange& change,
                                  const std::function<engine::Result<bool>(pdfium::FPDF_DOCUMENT)>& holds,
                                  const char* name);

// rewrite_page where the change also reads page `read_index` of the copy
// (the page whose font it uses), given to it second, without changing it.
using PageChangeReading = std::function<bool(QPDF&, QPDFPageObjectHelper changed, QPDFPageObjectHelper read)>;
engine::Result<bool> rewrite_page_reading(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                          std::uint32_t page_index, std::uint32_t read_index,
                                          const PageChangeReading& change,
                                          const std::function<engine::Result<bool>(pdfium::FPDF_DOCUMENT)>& holds,
                                          const char* name);

}  // namespace folvane::contentcut
