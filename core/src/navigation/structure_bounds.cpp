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

// The /Annots arrays of the pages, found along /Kids by a list of work.
std::vector<QPDFObjectHandle> annotation_lists(QPDFObjectHandle pages) {
  std::vector<QPDFObjectHandle> lists;
  std::set<QPDFObjGen> met;
  std::vector<QPDFObjectHandle> todo{pages};
  while (!todo.empty()) {
    QPDFObjectHandle node = todo.back();
    todo.pop_back();
    if (!node.isDictionary() || (node.isIndirect() && !met.insert(node.getObjGen()).second)) continue;
    if (node.getKey("/Annots").isArray()) lists.push_back(node.getKey("/Annots"));
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    for (QPDFObjectHandle kid : kids.aitems()) todo.push_back(kid);
  }
  return lists;
}

}  // namespace

std::optional<std::string> structure_too_large(QPDF& pdf) {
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
    for (QPDFObjectHandle list : annotation_lists(root.getKey("/Pages"))) {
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

std::optional<std::string> structure_too_large(std::span<const std::uint8_t> file,
                                               const std::optional<std::string>& password) {
  if (file.empty()) return std::nullopt;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("structuur", reinterpret_cast<const char*>(file.data()), file.size(),
                          password ? password->c_str() : nullptr);
    return structure_too_large(pdf);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace folvane::navigation
