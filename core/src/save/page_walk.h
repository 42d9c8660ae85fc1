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

// Calls `visit` with each page of the file's page tree in page order,
// walked by a list of work (each node once, no deeper than PDFium reads a
// tree). A page dictionary the tree lists again (PDFium shows it at each
// place) is visited at each place: `visit` gets the page's object, and its
// dictionary the first time only (null after, when the page may have been
// forgotten).
template <class Visit>
void for_each_listed_page(QPDF& pdf, Visit visit) {
  std::set<QPDFObjGen> met, leaves;
  std::vector<std::pair<QPDFObjectHandle, int>> todo{{pdf.getRoot().getKey("/Pages"), 0}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    if (depth > engine::kMaxPageTreeDepth) continue;
    if (node.isIndirect() && met.count(node.getObjGen()) != 0) {
      if (leaves.count(node.getObjGen()) != 0) visit(node.getObjGen(), QPDFObjectHandle::newNull());
      continue;
    }
    if (!node.isDictionary()) continue;
    if (node.isIndirect()) met.insert(node.getObjGen());
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
      if (node.isIndirect()) {
        leaves.insert(node.getObjGen());
        visit(node.getObjGen(), node);
      }
      continue;
    }
    std::vector<QPDFObjectHandle> items = kids.getArrayAsVector();
    for (auto it = items.rbegin(); it != items.rend(); ++it) todo.emplace_back(*it, depth + 1);
  }
}

// Calls `visit` with each page dictionary of the file's page tree in page
// order, once (for_each_listed_page's first visits).
template <class Visit>
void for_each_leaf_page(QPDF& pdf, Visit visit) {
  for_each_listed_page(pdf, [&](QPDFObjGen, QPDFObjectHandle page) {
    if (page.isDictionary()) visit(page);
  });
}

}  // namespace folvane::save
