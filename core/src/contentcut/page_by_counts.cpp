/*
 * Goes down from the root's /Pages one level per turn of the loop, with `left` holding how many
 * pages under the current node come before the wanted one. A node's count is checked against the
 * sum over its kids before a kid is chosen.
 */
#include "contentcut/page_by_counts.h"

#include <set>
#include <utility>
#include <vector>

#include "engine/page_tree_check.h"

namespace folvane::contentcut {
namespace {

// A node's /Count, when it is a count at all.
std::optional<long long> node_count(QPDFObjectHandle node) {
  QPDFObjectHandle count = node.getKey("/Count");
  if (!count.isInteger() || count.getIntValue() < 0) return std::nullopt;
  return count.getIntValue();
}

}  // namespace

std::optional<QPDFPageObjectHelper> page_by_counts(QPDF& pdf, std::uint32_t index, std::uint32_t pages) {
  QPDFObjectHandle node = pdf.getRoot().getKey("/Pages");
  // An absent count compares unequal to any number, so it is refused here too.
  if (!node.isDictionary() || node_count(node) != static_cast<long long>(pages) || index >= pages) {
    return std::nullopt;
  }
  long long left = index;  // pages still to pass over under `node`
  std::set<QPDFObjGen> on_the_way;
  for (int depth = 0; depth <= engine::kMaxPageTreeDepth; ++depth) {
    // Only indirect nodes have an object number to recognise them by; the depth limit bounds the
    // rest.
    if (node.isIndirect() && !on_the_way.insert(node.getObjGen()).second) return std::nullopt;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) return std::nullopt;
    // What each kid counts; together, what the node counts.
    std::vector<std::pair<QPDFObjectHandle, long long>> counted;
    long long all = 0;
    for (QPDFObjectHandle kid : kids.aitems()) {
      if (!kid.isDictionary()) return std::nullopt;
      // A kid without a /Kids array counts as one page, whatever its own /Count says.
      std::optional<long long> count = kid.getKey("/Kids").isArray() ? node_count(kid) : 1;
      if (!count) return std::nullopt;
      all += *count;
      counted.emplace_back(kid, *count);
    }
    if (all != node_count(node)) return std::nullopt;
    std::optional<QPDFObjectHandle> next;
    for (auto& [kid, count] : counted) {
      // With `left` 4 and kids counting 3, 0 and 2, the third is taken with `left` 1; an empty kid
      // is never entered.
      if (left < count) {
        next = kid;
        break;
      }
      left -= count;
    }
    if (!next) return std::nullopt;
    if (!next->getKey("/Kids").isArray()) {
      if (!next->isIndirect()) return std::nullopt;
      return QPDFPageObjectHelper(*next);
    }
    node = *next;
  }
  return std::nullopt;
}

}  // namespace folvane::contentcut
