/*
 * Tells whether a list of page indices is a permutation of the document's pages, and if so whether
 * it moves any.
 */
#include "edit/page_order.h"

namespace folvane::edit {

PageOrderCheck check_page_order(const std::vector<std::uint32_t>& order, int page_count) {
  const std::size_t count = page_count > 0 ? static_cast<std::size_t>(page_count) : 0;
  std::vector<bool> seen(count, false);
  for (std::uint32_t index : order) {
    if (index >= count || seen[index]) return PageOrderCheck::invalid;
    seen[index] = true;
  }
  // Distinct and in range is not enough: {2, 0} for three pages fails here.
  if (order.size() != count) return PageOrderCheck::invalid;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] != i) return PageOrderCheck::move;
  }
  return PageOrderCheck::unchanged;
}

}  // namespace folvane::edit
