// The target size: the largest page side at the level's resolution.
#include "compress/pdf_fixture.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>

#include <functional>

#include "compress/image_target.h"

namespace folvane::test {
namespace {

using compress::largest_page_side;
using compress::target_size;

struct TargetCase {
  const char* what;
  std::function<void(FixturePdf&)> make;
  std::uint32_t standard, strong;
};

TEST(ImageTarget, FollowsTheLargestPageAtTheLevelsResolution) {
  const std::vector<TargetCase> cases = {
      {"A4 portrait", [](FixturePdf& f) { f.add_page(kA4); }, 1754, 1170},
      {"US Letter", [](FixturePdf& f) { f.add_page(kLetter); }, 1650, 1100},
      {"no media box", [](FixturePdf& f) { f.add_page(""); }, 1755, 1170},
      {"no pages at all", [](FixturePdf&) {}, 1755, 1170},
      {"a box of three numbers", [](FixturePdf& f) { f.add_page("[0 0 612]"); }, 1755, 1170},
      {"a box with a name among five elements", [](FixturePdf& f) { f.add_page("[0 /X 0 612 792]"); }, 1650, 1100},
      {"a box given upside down", [](FixturePdf& f) { f.add_page("[612 792 0 0]"); }, 1650, 1100},
      {"the box inherited from the page tree",
       [](FixturePdf& f) {
         f.add_page("");
         f.pdf().getRoot().getKey("/Pages").replaceKey("/MediaBox", QPDFObjectHandle::parse(kLetter));
       },
       1650, 1100},
      {"one large page raises the target for all",
       [](FixturePdf& f) {
         f.add_page(kA4);
         f.add_page("[0 0 1190.55 841.89]");
         f.add_page(kLetter);
       },
       2481, 1654},
      {"a tiny page still allows 64 pixels", [](FixturePdf& f) { f.add_page("[0 0 20 20]"); }, 64, 64},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixturePdf f;
    c.make(f);
    const float side = largest_page_side(f.pdf());
    EXPECT_EQ(target_size(side, 150), c.standard);
    EXPECT_EQ(target_size(side, 100), c.strong);
  }
}

}  // namespace
}  // namespace folvane::test
