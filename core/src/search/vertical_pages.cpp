#include "search/vertical_pages.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "engine/page_tree_check.h"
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

std::optional<QPDFObjGen> VerticalPages::page(bridge::u32 index) const {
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
    std::set<QPDFObjGen> met;
    bridge::u32 index = 0;
    // The tree in page order: a node's kids are taken first to last.
    std::vector<std::pair<QPDFObjectHandle, int>> todo{{pdf.getRoot().getKey("/Pages"), 0}};
    while (!todo.empty()) {
      auto [node, depth] = todo.back();
      todo.pop_back();
      // A node met twice, or a tree deeper than a reader follows, is not
      // the tree PDFium shows.
      if (depth > engine::kMaxPageTreeDepth) throw std::runtime_error("te diep");
      if (node.isIndirect() && !met.insert(node.getObjGen()).second) throw std::runtime_error("twee keer");
      if (!node.isDictionary()) continue;
      QPDFObjectHandle kids = node.getKey("/Kids");
      if (kids.isArray()) {
        for (int k = kids.getArrayNItems() - 1; k >= 0; --k) todo.emplace_back(kids.getArrayItem(k), depth + 1);
        continue;
      }
      if (!node.isIndirect()) throw std::runtime_error("pagina zonder object");
      if (has_vertical_font(QPDFPageObjectHelper(node), fonts)) pages_.emplace_back(index, node.getObjGen());
      ++index;
      // Looked at: the page's own objects go from the reading.
      pdf.replaceObject(node.getObjGen(), QPDFObjectHandle::newNull());
    }
    if (index != static_cast<bridge::u32>(doc.page_count())) pages_.clear();
  } catch (const std::exception&) {
    pages_.clear();
  }
}

}  // namespace folvane::search
