#include "search/vertical_pages.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "save/page_walk.h"
#include "save/pdfium_save.h"
#include "search/vertical_chars.h"

namespace folvane::search {

std::shared_ptr<const VerticalPages> VerticalPages::of(const pdfium::Pdfium& api, const engine::EngineDoc& doc) {
  std::shared_ptr<void>& kept = doc.kept_reading();
  if (kept) {
    auto pages = std::static_pointer_cast<const VerticalPages>(kept);
    if (pages->generation_ == doc.generation()) return pages;
  }
  auto pages = std::make_shared<VerticalPages>();
  pages->generation_ = doc.generation();
  pages->bytes_ = doc.current_bytes();
  if (!pages->bytes_) {
    // PDFium holds changes its bytes do not: its own write of the document
    // is read, and kept with the pages.
    auto written = save::pdfium_save(api, doc);
    if (written) {
      pages->written_ = std::move(written.value());
      pages->bytes_ = &pages->written_;
    }
  }
  if (pages->bytes_) pages->find(doc);
  kept = pages;
  return pages;
}

std::optional<save::PagePlace> VerticalPages::page(bridge::u32 index) const {
  const auto at = std::lower_bound(pages_.begin(), pages_.end(), index,
                                   [](const auto& entry, bridge::u32 i) { return entry.first < i; });
  if (at == pages_.end() || at->first != index) return std::nullopt;
  return at->second;
}

void VerticalPages::find(const engine::EngineDoc& doc) {
  const bridge::Bytes& bytes = *bytes_;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("verticale pagina's", reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                          doc.password() ? doc.password()->c_str() : nullptr);
    contentcut::FontMetricsCache fonts;
    bridge::u32 index = 0;
    // A page the tree lists twice, or a node of pages listed twice, is the
    // same page at both places; it is looked at once. A page the walk
    // passes over (too deep, a page in a node that is not an object of its
    // own) leaves the count short of PDFium's: then no page is kept.
    std::set<save::PagePlace> vertical;
    save::for_each_listed_page(pdf, [&](const save::PagePlace& place, QPDFObjectHandle page) {
      if (page.isDictionary()) {
        if (has_vertical_font(QPDFPageObjectHelper(page), fonts)) vertical.insert(place);
        if (place.kid < 0) save::forget(pdf, page);
      }
      if (vertical.count(place) != 0) pages_.emplace_back(index, place);
      ++index;
    }, static_cast<std::size_t>(std::max(doc.page_count(), 1)));
    if (index != static_cast<bridge::u32>(doc.page_count())) pages_.clear();
  } catch (const std::exception&) {
    pages_.clear();
  }
}

}  // namespace folvane::search
