// The target size: the largest page side at the level's resolution, as
// qpdf's page listing shows it and as the walk that lets go of pages finds it.
#include "compress/pdf_fixture.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>

#include <functional>

#include "compress/image_target.h"
#include "compress/page_survey.h"
#include "compress/pdf_probe.h"

namespace folvane::test {
namespace {

using compress::largest_page_side;
using compress::PageSurvey;
using compress::survey_and_drop_pages;
using compress::target_size;

// One row of the table below. `make` fills an empty fixture, so the rows share no state;
// `standard` and `strong` are the target sizes in pixels expected at 150 and 100 pixels per inch.
struct TargetCase {
  const char* what;
  std::function<void(FixturePdf&)> make;
  std::uint32_t standard, strong;
};

TEST(ImageTarget, FollowsTheLargestPageAtTheLevelsResolution) {
  // The sizes follow from side / 72 × resolution, rounded up: A4's 841.89 gives 1753.9 at 150, so
  // 1754. A missing or unusable box counts as a side of 842, hence 1755.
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
         // The largest side is the second page's width: 1190.55 / 72 × 150 is 2480.3, so 2481.
         // Heights alone, or the first page alone, would give 1754.
         f.add_page(kA4);
         f.add_page("[0 0 1190.55 841.89]");
         f.add_page(kLetter);
       },
       2481, 1654},
      {"a tiny page still allows 64 pixels", [](FixturePdf& f) { f.add_page("[0 0 20 20]"); }, 64, 64},
      {"a node's box under the page's own smaller one",
       [](FixturePdf& f) {
         // The nearest box wins, not the largest: 2000 points would give 4167 at 150.
         f.add_page(kLetter);
         f.pdf().getRoot().getKey("/Pages").replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 2000 2000]"));
       },
       1650, 1100},
      {"the box two levels up",
       [](FixturePdf& f) {
         QPDFObjectHandle page = f.add_page("");
         QPDFObjectHandle root = f.pdf().getRoot().getKey("/Pages");
         QPDFObjectHandle node = f.pdf().makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Count 1 >>"));
         // Both directions have to be linked: /Kids leads from the root down to the page, /Parent
         // from the page up to the box. The root's /Count stays right at one, since it counts
         // pages and not nodes.
         node.replaceKey("/Kids", QPDFObjectHandle::newArray({page}));
         node.replaceKey("/Parent", root);
         page.replaceKey("/Parent", node);
         root.replaceKey("/Kids", QPDFObjectHandle::newArray({node}));
         root.replaceKey("/MediaBox", QPDFObjectHandle::parse(kLetter));
       },
       1650, 1100},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixturePdf f;
    c.make(f);
    const float side = largest_page_side(f.pdf());
    EXPECT_EQ(target_size(side, 150), c.standard);
    EXPECT_EQ(target_size(side, 100), c.strong);
    // The walk that lets go of each page finds the same on a reading of
    // the file, and counts what qpdf lists.
    const std::size_t listed = f.pdf().getAllPages().size();
    // The survey gets a document of its own because it lets go of the pages it visits.
    auto read = parse(f.bytes());
    const PageSurvey survey = survey_and_drop_pages(read->pdf);
    EXPECT_EQ(target_size(survey.largest_side, 150), c.standard);
    EXPECT_EQ(survey.pages, listed);
  }
}

}  // namespace
}  // namespace folvane::test
