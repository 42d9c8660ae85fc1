// Reading the comments of one page afresh from PDFium, and finding the
// replies of a comment by their names. Engine thread only; nothing written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::comments {

// The comments of the page in ascending annotation index: notes whatever
// their text, markup comments with a non-blank /Contents, hidden ones left
// out. Rectangles in fractions of the page as shown. PageMissing for a page
// beyond the count, Pdf when PDFium cannot load it.
engine::Result<std::vector<bridge::PdfComment>> read_page_comments(const pdfium::Pdfium& api,
                                                                    const engine::EngineDoc& doc, bridge::u32 page);

// The annotations of a loaded page that answer a parent name, one index per
// step in index order: every annotation whose /NM parses to that
// in_reply_to, hidden replies and state replies included. The walk ends at
// the first annotation PDFium cannot fetch.
class ReplyWalk {
 public:
  ReplyWalk(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, std::string parent_name);
  std::optional<bridge::u32> next();

 private:
  const pdfium::Pdfium* api_;
  pdfium::FPDF_PAGE page_;
  std::string parent_;
  int index_ = 0;
  int count_;
};

// Everything the walk yields for the name, ascending.
std::vector<bridge::u32> reply_indices(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                       const std::string& parent_name);

}  // namespace folvane::comments
