/*
 * Collects outline items from a stack of /First links, each expanded into its sibling chain by
 * outline_level, with one met set across the levels. Links are taken from the back, so the subtree
 * of a level's last item is walked first.
 */
#include "navigation/outline_walk.h"

#include "navigation/walk_limits.h"

namespace folvane::navigation {
namespace {

void count_item(std::size_t count) {
  if (count > kMaxOutlineItems) {
    throw StructureTooLarge("de bladwijzers van een document tellen meer dan " + dutch_count(kMaxOutlineItems) +
                            " items");
  }
}

}  // namespace

std::vector<QPDFObjectHandle> outline_level(QPDFObjectHandle first, std::set<QPDFObjGen>& met) {
  std::vector<QPDFObjectHandle> items;
  for (QPDFObjectHandle item = first; item.isDictionary(); item = item.getKey("/Next")) {
    // A known item ends the level instead of being skipped, which is what stops a /Next loop.
    if (item.isIndirect() && !met.insert(item.getObjGen()).second) break;
    items.push_back(item);
    // Checked here too, because outline_items only counts once the whole level is collected.
    count_item(items.size());
  }
  return items;
}

std::vector<QPDFObjectHandle> outline_items(QPDFObjectHandle root) {
  std::vector<QPDFObjectHandle> items;
  std::set<QPDFObjGen> met;
  if (root.isIndirect()) met.insert(root.getObjGen());
  std::vector<QPDFObjectHandle> todo{root.getKey("/First")};
  while (!todo.empty()) {
    const std::vector<QPDFObjectHandle> level = outline_level(todo.back(), met);
    todo.pop_back();
    for (QPDFObjectHandle item : level) {
      items.push_back(item);
      count_item(items.size());
      todo.push_back(item.getKey("/First"));
    }
  }
  return items;
}

}  // namespace folvane::navigation
