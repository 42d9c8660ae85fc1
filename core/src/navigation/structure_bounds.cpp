#include "navigation/structure_bounds.h"

#include <qpdf/QPDF.hh>

#include <set>
#include <vector>

#include "navigation/action_walk.h"
#include "navigation/name_tree.h"
#include "navigation/outline_walk.h"
#include "navigation/walk_limits.h"

namespace folvane::navigation {
namespace {

// The /Annots arrays of the pages, found along /Kids by a list of work. With
// `dropping` (a reading thrown away afterwards) each page is dropped from it
// once its list is taken: the walk does not hold every page at once.
std::vector<QPDFObjectHandle> annotation_lists(QPDFObjectHandle pages, QPDF* dropping) {
  std::vector<QPDFObjectHandle> lists;
  std::set<QPDFObjGen> met;
  std::vector<QPDFObjectHandle> todo{pages};
  while (!todo.empty()) {
    QPDFObjectHandle node = todo.back();
    todo.pop_back();
    if (!node.isDictionary() || (node.isIndirect() && !met.insert(node.getObjGen()).second)) continue;
    if (node.getKey("/Annots").isArray()) lists.push_back(node.getKey("/Annots"));
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray()) {
      for (QPDFObjectHandle kid : kids.aitems()) todo.push_back(kid);
    } else if (dropping && node.isIndirect()) {
      dropping->replaceObject(node.getObjGen(), QPDFObjectHandle::newNull());
    }
  }
  return lists;
}

std::optional<std::string> bounds_exceeded(QPDF& pdf, QPDF* dropping) {
  try {
    QPDFObjectHandle root = pdf.getRoot();
    ActionWalk actions;
    actions.actions(root.getKey("/OpenAction"));
    QPDFObjectHandle outline = root.getKey("/Outlines");
    if (outline.isDictionary()) {
      for (QPDFObjectHandle item : outline_items(outline)) actions.actions(item.getKey("/A"));
    }
    QPDFObjectHandle names = root.getKey("/Names");
    if (names.isDictionary()) {
      for (auto [key, tree] : names.ditems()) name_tree_entries(tree);
    }
    for (QPDFObjectHandle list : annotation_lists(root.getKey("/Pages"), dropping)) {
      for (QPDFObjectHandle annotation : list.aitems()) {
        if (annotation.isDictionary()) actions.actions(annotation.getKey("/A"));
      }
    }
  } catch (const StructureTooLarge& e) {
    return std::string(e.what());
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> structure_too_large(QPDF& pdf) { return bounds_exceeded(pdf, nullptr); }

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
