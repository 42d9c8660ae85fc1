// Checking a new page order before any page moves.
#include <gtest/gtest.h>

#include "edit/page_order.h"

namespace folvane::edit {
namespace {

TEST(PageOrder, OnlyPermutationsOfAllPagesPass) {
  const struct {
    std::vector<std::uint32_t> order;
    int count;
    PageOrderCheck check;
  } cases[] = {
      {{2, 0, 1}, 3, PageOrderCheck::move},
      {{0, 1, 2}, 3, PageOrderCheck::unchanged},
      {{0, 0, 1}, 3, PageOrderCheck::invalid},     // repeated index
      {{0, 1}, 3, PageOrderCheck::invalid},        // too short
      {{0, 1, 2, 3}, 3, PageOrderCheck::invalid},  // index out of range
      {{}, 3, PageOrderCheck::invalid},
      {{}, 0, PageOrderCheck::unchanged},          // a document without pages
      {{0}, 0, PageOrderCheck::invalid},
      {{0}, 1, PageOrderCheck::unchanged},
      {{4294967295u, 0, 1}, 3, PageOrderCheck::invalid},
      {{1, 0}, 2, PageOrderCheck::move},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_page_order(c.order, c.count), c.check) << ::testing::PrintToString(c.order) << " of " << c.count;
  }
}

}  // namespace
}  // namespace folvane::edit
