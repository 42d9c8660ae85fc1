// The pages of one listed document written straight into the merged file:
// its page tree walked by a list of work in page order, each page written
// with what it inherits from the tree (/Resources, /MediaBox, /CropBox,
// /Rotate), then everything it reaches, each object once. The page is then
// let go from the document's reading, so that a document of many pages is
// never held whole; only the numbers its objects got are kept.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <vector>

#include "merge/pdf_output.h"

namespace folvane::merge {

class StreamedPages {
 public:
  struct Page {
    int number = 0;
    QPDFObjectHandle annotations;  // the page's /Annots, left to the caller
    int annotations_number = 0;    // the number the page's /Annots refers to (0: none)
  };

  StreamedPages(QPDF& source, PdfOutput& out) : source_(&source), out_(&out) {}

  // Writes every page, each with /Parent `parent`, appending their numbers
  // to `kids`. A page's /Annots is written as a reference to a number left
  // for the caller to write; its article beads (/B) are left out. A
  // reference to a page written before becomes that page, to any other page
  // or page tree node null. The page tree is known not to loop.
  void write_all(int parent, std::vector<int>& kids);

  const std::vector<Page>& pages() const { return pages_; }
  // The number a page of the source was written as (its first place in
  // the tree); 0 for an object that is no page written.
  int page_number(QPDFObjGen page) const;

 private:
  void write_page(QPDFObjectHandle page, std::vector<QPDFObjectHandle> inherited, int parent);
  int number_of(QPDFObjectHandle reference);

  QPDF* source_;
  PdfOutput* out_;
  std::vector<Page> pages_;
  std::map<QPDFObjGen, int> page_numbers_, numbers_;
  std::vector<std::pair<QPDFObjectHandle, int>> pending_;  // reached, numbered, not written yet
};

}  // namespace folvane::merge
