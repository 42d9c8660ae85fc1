// A walk over a reading's pages that holds one page at a time: each page
// dictionary is dropped from the reading once looked at. Only for a qpdf
// reading that is thrown away afterwards, nothing being written from it.
#pragma once

#include <qpdf/QPDF.hh>

#include <set>
#include <utility>
#include <vector>

#include "engine/page_tree_check.h"

namespace folvane::save {

// Drops a page dictionary already looked at from the reading, so that a
// reading of every page holds no more than one at a time. The reading is
// thrown away afterwards: nothing is written from it.
inline void forget(QPDF& pdf, QPDFObjectHandle page) { pdf.replaceObject(page.getObjGen(), QPDFObjectHandle::newNull()); }

// Calls `visit` with each page dictionary of the file's page tree in page
// order, walked by a list of work (each node once, no deeper than PDFium
// reads a tree).
template <class Visit>
void for_each_leaf_page(QPDF& pdf, Visit visit) {
  std::set<QPDFObjGen> met;
  std::vector<std::pair<QPDFObjectHandle, int>> todo{{pdf.getRoot().getKey("/Pages"), 0}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    if (!node.isDictionary() || depth > engine::kMaxPageTreeDepth) continue;
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
      if (node.isIndirect()) visit(node);
      continue;
    }
    std::vector<QPDFObjectHandle> items = kids.getArrayAsVector();
    for (auto it = items.rbegin(); it != items.rend(); ++it) todo.emplace_back(*it, depth + 1);
  }
}

}  // namespace folvane::save
