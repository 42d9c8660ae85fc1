#include "navigation/structure_bounds.h"

#include <qpdf/QPDF.hh>

#include <set>
#include <vector>

#include "navigation/name_tree.h"
#include "navigation/outline_walk.h"
#include "navigation/walk_limits.h"

namespace folvane::navigation {
namespace {

// The catalog, then every node of the page tree once, along /Kids by a list
// of work. With `dropping` (a reading thrown away afterwards) each page is
// dropped from it once looked at: the walk does not hold every page at once.
std::optional<std::string> bounds_exceeded(QPDF& pdf, QPDF* dropping) {
  BoundsWalk bounds;
  try {
    QPDFObjectHandle root = pdf.getRoot();
    bounds.catalog(root);
    std::set<QPDFObjGen> met;
    std::vector<QPDFObjectHandle> todo{root.getKey("/Pages")};
    while (!todo.empty() && !bounds.done()) {
      QPDFObjectHandle node = todo.back();
      todo.pop_back();
      if (!node.isDictionary() || (node.isIndirect() && !met.insert(node.getObjGen()).second)) continue;
      bounds.node(node);
      QPDFObjectHandle kids = node.getKey("/Kids");
      if (kids.isArray()) {
        for (QPDFObjectHandle kid : kids.aitems()) todo.push_back(kid);
      } else if (dropping && node.isIndirect()) {
        dropping->replaceObject(node.getObjGen(), QPDFObjectHandle::newNull());
      }
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return bounds.passed();
}

}  // namespace

template <typename Look>
void BoundsWalk::guarded(Look look) {
  if (stopped_) return;
  try {
    look();
  } catch (const StructureTooLarge& e) {
    passed_ = e.what();
    stopped_ = true;
  } catch (const std::exception&) {
    // What qpdf cannot read is left to the later walks.
    stopped_ = true;
  }
}

void BoundsWalk::catalog(QPDFObjectHandle root) {
  guarded([&] {
    actions_.actions(root.getKey("/OpenAction"));
    QPDFObjectHandle outline = root.getKey("/Outlines");
    if (outline.isDictionary()) {
      for (QPDFObjectHandle item : outline_items(outline)) actions_.actions(item.getKey("/A"));
    }
    QPDFObjectHandle names = root.getKey("/Names");
    if (names.isDictionary()) {
      for (auto [key, tree] : names.ditems()) name_tree_entries(tree);
    }
  });
}

void BoundsWalk::node(QPDFObjectHandle node) {
  guarded([&] {
    QPDFObjectHandle list = node.getKey("/Annots");
    if (!list.isArray()) return;
    for (QPDFObjectHandle annotation : list.aitems()) {
      if (annotation.isDictionary()) actions_.actions(annotation.getKey("/A"));
    }
  });
}


std::optional<std::string> structure_too_large(std::span<const std::uint8_t> file,
                                               const std::optional<std::string>& password) {
  if (file.empty()) return std::nullopt;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("structuur", reinterpret_cast<const char*>(file.data()), file.size(),
                          password ? password->c_str() : nullptr);
    return bounds_exceeded(pdf, &pdf);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace folvane::navigation
