// The page sizes a merge answers are the sizes of the merged file's pages:
// the same as opening the saved merge gives, page for page, whatever boxes
// and turns the sources' pages had, inherited or their own, a source listed
// twice, and a source changed since it was opened.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "folvane/bridge/records.h"
#include "print/hand_pdf.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

constexpr int kAddNote = 7, kMerge = 29, kSaveBytes = 47;

// Pages under one pages node that gives them `inherited` (boxes, a turn);
// each page adds its own keys.
Bytes pages_with(const std::string& inherited, const std::vector<std::string>& own) {
  std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (std::size_t i = 0; i < own.size(); ++i) {
    const int page = 3 + static_cast<int>(i);
    kids += std::to_string(page) + " 0 R ";
    bodies.push_back("<< /Type /Page /Parent 2 0 R " + own[i] + " >>");
  }
  bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(own.size()) + " " + inherited + " >>";
  return hand_pdf(bodies);
}

std::vector<std::pair<float, float>> sizes_of(const bridge::PdfDocumentInfo& info) {
  std::vector<std::pair<float, float>> out;
  for (const bridge::PdfPageSize& page : info.pages) out.emplace_back(page.width, page.height);
  return out;
}

bridge::PdfDocumentInfo opened(const Bytes& pdf) {
  start_engine();
  return answer<bridge::PdfDocumentInfo>(call(kOpenBytes, pdf, bridge::Opt<bridge::Str>{}));
}

TEST(MergedPageSizes, AreTheSizesOfTheMergedFilesPages) {
  const u32 boxes = opened(pages_with("/MediaBox [0 0 400 300]",
                                      {"", "/CropBox [50 50 250 200] /Rotate 90", "/MediaBox [0 0 612 792]"}))
                        .handle;
  const u32 turned = opened(pages_with("/MediaBox [10 20 210 520] /Rotate 270",
                                       {"", "/CropBox [0 0 1000 1000]", "/Rotate 0 /CropBox [10 20 110 70]"}))
                         .handle;
  const u32 noted = opened(pages_with("", {"/MediaBox [0 0 300 300]"})).handle;
  const Reply added = call(kAddNote, noted, u32{0}, 0.5f, 0.5f, bridge::Str("Nagekeken"), bridge::Opt<bridge::Str>{});
  ASSERT_EQ(added.action, 0) << added.text();

  const std::vector<std::vector<u32>> listings = {{boxes, turned}, {turned, boxes, turned}, {noted, boxes}};
  for (const std::vector<u32>& listing : listings) {
    SCOPED_TRACE(listing.size() == 3 ? "a source listed twice" : listing[0] == noted ? "a noted source" : "two");
    const auto merged = answer<bridge::PdfDocumentInfo>(call(kMerge, List<u32>(listing.begin(), listing.end())));
    const auto reopened = opened(answer<Bytes>(call(kSaveBytes, merged.handle)));
    ASSERT_EQ(merged.pageCount, reopened.pageCount);
    EXPECT_EQ(sizes_of(merged), sizes_of(reopened));
    // Each source's pages in their turn, not all alike.
    EXPECT_NE(sizes_of(merged).front(), sizes_of(merged).back());
  }
}

}  // namespace
}  // namespace folvane::test
