/*
 * Flattens a name tree into a list and builds a tree back from one. Reading goes depth first over
 * a stack, with one set of met objects and a bound on the pairs. Writing sorts and drops repeats,
 * cuts the list into leaves, then puts levels of parents on top until a single node remains, which
 * becomes the root.
 */
#include "navigation/name_tree.h"

#include <algorithm>
#include <set>

#include "navigation/walk_limits.h"

namespace folvane::navigation {
namespace {

constexpr std::size_t kNodeSize = 64;

QPDFObjectHandle limits(const std::string& first, const std::string& last) {
  QPDFObjectHandle a = QPDFObjectHandle::newArray();
  a.appendItem(QPDFObjectHandle::newString(first));
  a.appendItem(QPDFObjectHandle::newString(last));
  return a;
}

// A tree node with the lowest and highest key below it, kept here so that a parent's /Limits need
// no reading back.
struct Node {
  QPDFObjectHandle object;
  std::string first, last;
};

}  // namespace

std::vector<NameEntry> name_tree_entries(QPDFObjectHandle root) {
  std::vector<NameEntry> pairs;
  std::set<QPDFObjGen> met;
  std::vector<QPDFObjectHandle> todo{root};
  while (!todo.empty()) {
    QPDFObjectHandle node = todo.back();
    todo.pop_back();
    if (!node.isDictionary()) continue;
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) continue;
    QPDFObjectHandle names = node.getKey("/Names");
    // Nodes and arrays share one set of object numbers. An array already read through another leaf
    // adds nothing, but this node's kids are still followed.
    if (names.isArray() && (!names.isIndirect() || met.insert(names.getObjGen()).second)) {
      const int n = names.getArrayNItems();
      // Checked before the array is copied, so the list never grows past the bound; n / 2 matches
      // the loop below, which drops a last key without a value.
      if (pairs.size() + static_cast<std::size_t>(n / 2) > kMaxNameTreeEntries) {
        throw StructureTooLarge("een namenlijst van een document telt meer dan " + dutch_count(kMaxNameTreeEntries) +
                                " namen");
      }
      for (int i = 0; i + 1 < n; i += 2) pairs.emplace_back(names.getArrayItem(i), names.getArrayItem(i + 1));
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    // Taken from the back: the kids are pushed last first to keep their order.
    const std::vector<QPDFObjectHandle> list = kids.getArrayAsVector();
    for (auto it = list.rbegin(); it != list.rend(); ++it) todo.push_back(*it);
  }
  return pairs;
}

std::vector<NamedValue> name_tree_pairs(QPDFObjectHandle root) {
  std::vector<NamedValue> pairs;
  for (auto& [key, value] : name_tree_entries(root)) {
    if (key.isString()) pairs.emplace_back(key.getStringValue(), std::move(value));
  }
  return pairs;
}

QPDFObjectHandle write_name_tree(QPDF& pdf, std::vector<NamedValue> pairs) {
  // Has to be stable: std::unique keeps the first of equal keys, which is then the one given
  // first.
  std::stable_sort(pairs.begin(), pairs.end(), [](const NamedValue& a, const NamedValue& b) { return a.first < b.first; });
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const NamedValue& a, const NamedValue& b) { return a.first == b.first; }),
              pairs.end());
  const auto leaf = [&](std::size_t from, std::size_t to) {
    QPDFObjectHandle names = QPDFObjectHandle::newArray();
    for (std::size_t i = from; i < to; ++i) {
      names.appendItem(QPDFObjectHandle::newString(pairs[i].first));
      names.appendItem(pairs[i].second);
    }
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Names", names);
    return dict;
  };
  // An empty list also ends here, as a root with an empty /Names array.
  if (pairs.size() <= kNodeSize) return pdf.makeIndirectObject(leaf(0, pairs.size()));

  std::vector<Node> level;
  for (std::size_t from = 0; from < pairs.size(); from += kNodeSize) {
    const std::size_t to = std::min(pairs.size(), from + kNodeSize);
    QPDFObjectHandle dict = leaf(from, to);
    dict.replaceKey("/Limits", limits(pairs[from].first, pairs[to - 1].first));
    level.push_back({pdf.makeIndirectObject(dict), pairs[from].first, pairs[to - 1].first});
  }
  // Each round groups up to 64 nodes under a parent: 5000 pairs give 79 leaves, then 2 nodes, then
  // the root.
  for (;;) {
    std::vector<Node> up;
    for (std::size_t from = 0; from < level.size(); from += kNodeSize) {
      const std::size_t to = std::min(level.size(), from + kNodeSize);
      QPDFObjectHandle kids = QPDFObjectHandle::newArray();
      for (std::size_t i = from; i < to; ++i) kids.appendItem(level[i].object);
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      dict.replaceKey("/Kids", kids);
      up.push_back({dict, level[from].first, level[to - 1].last});
    }
    if (up.size() == 1) return pdf.makeIndirectObject(up.front().object);  // the root has no /Limits
    // More than one node means another level follows, so these become kids and need their /Limits
    // first.
    for (Node& node : up) {
      node.object.replaceKey("/Limits", limits(node.first, node.last));
      node.object = pdf.makeIndirectObject(node.object);
    }
    level = std::move(up);
  }
}

}  // namespace folvane::navigation
