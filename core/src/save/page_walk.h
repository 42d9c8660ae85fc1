// A walk over a reading's pages that holds one page at a time: each page
// dictionary is dropped from the reading once looked at. Only for a qpdf
// reading that is thrown away afterwards, nothing being written from it.
#pragma once

#include <qpdf/QPDF.hh>

#include <cstddef>
#include <map>
#include <set>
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
// walked by a list of work (no deeper than PDFium reads a tree, never into
// a node it is already inside), as PDFium counts them: a page dictionary
// the tree lists again is visited at each place, and one written into its
// parent's /Kids counts too. `visit` gets the page's place, and its
// dictionary the first time only (null after, when the page may have been
// forgotten).
//
// A node of pages the tree lists again is walked once, unless
// `places_shown` (the pages PDFium shows) is given: then it is walked again
// at each place, as PDFium counts its pages there, until the walk has
// visited more places than that (the count is then wrong either way, and
// a tree that lists nodes many times over cannot make the walk long).
template <class Visit>
void for_each_listed_page(QPDF& pdf, Visit visit, std::size_t places_shown = 0) {
  struct Node {
    QPDFObjectHandle node;
    int depth = 0;
    QPDFObjGen parent;  // of a node that is not an object of its own
    int kid = -1;
    bool leaving = false;    // the end of a node of pages: its places are counted
    std::size_t before = 0;  // with `leaving`, the places visited before it
  };
  const bool again = places_shown > 0;
  std::map<QPDFObjGen, bool> met;           // each node met, and whether it is a page
  std::map<QPDFObjGen, std::size_t> under;  // the places below each node of pages walked
  std::set<QPDFObjGen> inside;              // the nodes of pages the walk is inside
  std::set<PagePlace> written_in_kids;      // pages met that are not objects of their own
  std::size_t places = 0;
  const auto at_place = [&](const PagePlace& place, QPDFObjectHandle page) {
    ++places;
    visit(place, page);
  };
  std::vector<Node> todo{{pdf.getRoot().getKey("/Pages")}};
  while (!todo.empty() && (!again || places <= places_shown)) {
    Node at = todo.back();
    todo.pop_back();
    QPDFObjectHandle node = at.node;
    if (at.leaving) {
      inside.erase(node.getObjGen());
      under[node.getObjGen()] = places - at.before;
      continue;
    }
    if (at.depth > engine::kMaxPageTreeDepth) continue;
    if (node.isIndirect()) {
      if (const auto seen = met.find(node.getObjGen()); seen != met.end()) {
        if (seen->second) {
          at_place(PagePlace{node.getObjGen()}, QPDFObjectHandle::newNull());
          continue;
        }
        // A node of pages met again: walked again where PDFium counts its
        // pages again, unless the walk is inside it (a loop) or it holds no
        // page.
        if (!again || inside.count(node.getObjGen()) != 0 || under[node.getObjGen()] == 0) continue;
      }
    }
    if (!node.isDictionary()) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (node.isIndirect()) met.emplace(node.getObjGen(), !kids.isArray());
    if (!kids.isArray()) {
      if (node.isIndirect()) {
        at_place(PagePlace{node.getObjGen()}, node);
      } else if (at.parent.isIndirect()) {
        const PagePlace place{at.parent, at.kid};
        const bool first = written_in_kids.insert(place).second;
        at_place(place, first ? node : QPDFObjectHandle::newNull());
      }
      continue;
    }
    const QPDFObjGen self = node.isIndirect() ? node.getObjGen() : QPDFObjGen();
    if (node.isIndirect()) {
      inside.insert(self);
      todo.push_back({node, at.depth, {}, -1, true, places});
    }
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
