// Checking a new page order: position i names the old index of the page
// that becomes page i.
#pragma once

#include <cstdint>
#include <vector>

namespace folvane::edit {

enum class PageOrderCheck {
  invalid,    // not a permutation of 0 .. count - 1
  unchanged,  // every page stays where it is (also: no pages at all)
  move,
};

PageOrderCheck check_page_order(const std::vector<std::uint32_t>& order, int page_count);

}  // namespace folvane::edit
