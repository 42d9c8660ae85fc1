// A walk over a reading's pages that holds one page at a time: each page
// dictionary is dropped from the reading once looked at. Only for a qpdf
// reading that is thrown away afterwards, nothing being written from it.
#pragma once

#include <qpdf/QPDF.hh>

#include <map>
#include <utility>
#include <vector>

#include "engine/page_tree_check.h"

namespace folvane::save {

// Drops a page dictionary already looked at from the reading, so that a
// reading of every page holds no more than one at a time. The reading is
// thrown away afterwards: nothing is written from it.
inline void forget(QPDF& pdf, QPDFObjectHandle page) { pdf.replaceObject(page.getObjGen(), QPDFObjectHandle::newNull()); }

// Where a page dictionary stands in a reading: its own object, or, for a
// page written into its parent's /Kids (kid at least 0), that parent's
// object and its place there.
struct PagePlace {
  QPDFObjGen object;
  int kid = -1;
  bool operator<(const PagePlace& o) const { return object < o.object || (object == o.object && kid < o.kid); }
};

// The page dictionary at `place`; null where there is none.
inline QPDFObjectHandle page_at(QPDF& pdf, const PagePlace& place) {
  QPDFObjectHandle found = pdf.getObjectByObjGen(place.object);
  if (place.kid >= 0) {
    QPDFObjectHandle kids = found.isDictionary() ? found.getKey("/Kids") : QPDFObjectHandle::newNull();
    found = kids.isArray() && place.kid < kids.getArrayNItems() ? kids.getArrayItem(place.kid)
                                                                 : QPDFObjectHandle::newNull();
  }
  return found.isDictionary() ? found : QPDFObjectHandle::newNull();
}

// Calls `visit` with each page of the file's page tree in page order,
// walked by a list of work (each node once, no deeper than PDFium reads a
// tree), as PDFium counts them: a page dictionary the tree lists again is
// visited at each place, and one written into its parent's /Kids counts
// too. `visit` gets the page's place, and its dictionary the first time
// only (null after, when the page may have been forgotten).
template <class Visit>
void for_each_listed_page(QPDF& pdf, Visit visit) {
  struct Node {
    QPDFObjectHandle node;
    int depth = 0;
    QPDFObjGen parent;  // of a node that is not an object of its own
    int kid = -1;
  };
  std::map<QPDFObjGen, bool> met;  // each node met, and whether it is a page
  std::vector<Node> todo{{pdf.getRoot().getKey("/Pages")}};
  while (!todo.empty()) {
    Node at = todo.back();
    todo.pop_back();
    QPDFObjectHandle node = at.node;
    if (at.depth > engine::kMaxPageTreeDepth) continue;
    if (node.isIndirect()) {
      if (const auto seen = met.find(node.getObjGen()); seen != met.end()) {
        if (seen->second) visit(PagePlace{node.getObjGen()}, QPDFObjectHandle::newNull());
        continue;
      }
    }
    if (!node.isDictionary()) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (node.isIndirect()) met.emplace(node.getObjGen(), !kids.isArray());
    if (!kids.isArray()) {
      if (node.isIndirect()) {
        visit(PagePlace{node.getObjGen()}, node);
      } else if (at.parent.isIndirect()) {
        visit(PagePlace{at.parent, at.kid}, node);
      }
      continue;
    }
    const QPDFObjGen self = node.isIndirect() ? node.getObjGen() : QPDFObjGen();
    std::vector<QPDFObjectHandle> items = kids.getArrayAsVector();
    for (int k = static_cast<int>(items.size()) - 1; k >= 0; --k) todo.push_back({items[k], at.depth + 1, self, k});
  }
}

// Calls `visit` with each page dictionary of the file's page tree that is
// an object of its own, in page order, once (for_each_listed_page's first
// visits).
template <class Visit>
void for_each_leaf_page(QPDF& pdf, Visit visit) {
  for_each_listed_page(pdf, [&](const PagePlace& place, QPDFObjectHandle page) {
    if (page.isDictionary() && place.kid < 0) visit(page);
  });
}

}  // namespace folvane::save
