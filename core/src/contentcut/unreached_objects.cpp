#include "contentcut/unreached_objects.h"

#include <map>
#include <set>

#include "contentcut/appended_update.h"

namespace folvane::contentcut {

void let_go_of_unreached_objects(QPDF& pdf, const std::vector<QPDFPageObjectHelper>& pages) {
  std::map<QPDFObjGen, QPDFObjectHandle> kept = objects_of_pages(pages);
  std::vector<QPDFPageObjectHelper> above;
  std::set<QPDFObjGen> nodes;
  for (const QPDFPageObjectHelper& page : pages) {
    QPDFObjectHandle dict = page.getObjectHandle();
    for (QPDFObjectHandle node = dict.getKey("/Parent"); node.isDictionary();
         node = node.getKey("/Parent")) {
      // A node met before: its own nodes above are met already.
      if (!node.isIndirect() || !nodes.insert(node.getObjGen()).second) break;
      above.emplace_back(node);
    }
  }
  // What a node holds for its pages: its resources reached like a page's.
  for (auto& [og, object] : objects_of_pages(above)) kept.emplace(og, object);
  QPDFObjectHandle root = pdf.getTrailer().getKey("/Root");
  if (root.isIndirect()) kept.emplace(root.getObjGen(), root);
  for (const auto& [og, entry] : pdf.getXRefTable()) {
    if (kept.count(og) == 0) pdf.replaceObject(og, QPDFObjectHandle::newNull());
  }
}

}  // namespace folvane::contentcut
