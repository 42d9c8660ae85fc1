// A document of 20,000 pages merged with itself and with a small one: an
// unchanged document is read from the bytes it was opened from, a changed
// one from PDFium's rewrite, and a document listed twice once per listing.
// Every listing brings all its pages, in list order, each with its own
// text (pdftotext of the first and last page of every part), the edit made
// before the merge included, and qpdf --check passes on the saved result.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "merge/many_pages.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

using bridge::f32;
using bridge::Opt;
using bridge::Str;

constexpr int kAddText = 12, kMerge = 29, kSaveBytes = 47;
constexpr int kLarge = 20'000, kSmall = 3;

struct Case {
  const char* name;
  std::vector<char> listed;  // 'L' the large document, 'S' the small one
  bool large_edited;         // text added on the large document's first page before the merge
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The reply, waited for as long as a file of this size takes on a busy
// machine.
template <class... A>
Reply patient_call(int id, const A&... args) {
  auto reply = core().wait_reply(core().dispatch_async(id, CoreHarness::args(args...)), std::chrono::minutes(10));
  if (!reply) throw std::runtime_error("no reply for id " + std::to_string(id));
  return *reply;
}

std::string page_text(const std::string& file, int page) {
  const std::string p = std::to_string(page);
  return run_tool("pdftotext -q -f " + p + " -l " + p + " '" + file + "' -").output;
}

class ManyPages : public ::testing::TestWithParam<Case> {};

TEST_P(ManyPages, EveryListingKeepsItsPagesAndTheirText) {
  const Case& c = GetParam();
  const u32 large = open_pdf(many_pages_file(kLarge));
  const u32 small = open_pdf(many_pages_file(kSmall));
  ASSERT_NE(large, 0u);
  if (c.large_edited) {
    const Reply added = patient_call(kAddText, large, u32{0}, f32{0.1f}, f32{0.1f}, List<Str>{"Toegevoegd"}, f32{24},
                                     f32{24}, f32{28}, u32{0xFF000000u}, false, false, false, Opt<Str>{}, Opt<Str>{},
                                     Opt<Str>{Str("Helvetica")});
    ASSERT_EQ(added.action, 0) << added.text();
  }
  List<u32> docs;
  for (char which : c.listed) docs.push_back(which == 'L' ? large : small);

  const Reply merged = patient_call(kMerge, docs);
  ASSERT_EQ(merged.action, 0) << merged.text();
  const bridge::PdfDocumentInfo info = merged.value<bridge::PdfDocumentInfo>();
  const Reply saved = patient_call(kSaveBytes, info.handle);
  ASSERT_EQ(saved.action, 0) << saved.text();
  const std::string out = write_scratch("samen.pdf", saved.value<Bytes>());

  const ToolResult check = run_tool("qpdf --check '" + out + "'");
  EXPECT_EQ(check.status, 0) << check.output.substr(0, 2000);
  int expected_pages = 0;
  for (char which : c.listed) expected_pages += which == 'L' ? kLarge : kSmall;
  EXPECT_EQ(info.pageCount, static_cast<u32>(expected_pages));
  EXPECT_EQ(std::stoi(run_tool("qpdf --show-npages '" + out + "'").output), expected_pages);

  // The first and last page of every part, by where the part starts.
  int start = 1;
  for (char which : c.listed) {
    const int count = which == 'L' ? kLarge : kSmall;
    const std::string first = page_text(out, start), last = page_text(out, start + count - 1);
    EXPECT_NE(first.find("Eerste pagina"), std::string::npos) << "page " << start << ": " << first;
    EXPECT_NE(last.find("Laatste pagina"), std::string::npos) << "page " << start + count - 1 << ": " << last;
    const bool edited = which == 'L' && c.large_edited;
    EXPECT_EQ(first.find("Toegevoegd") != std::string::npos, edited) << "page " << start << ": " << first;
    start += count;
  }
  EXPECT_NE(page_text(out, 2).find("Pagina"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(All, ManyPages,
                         ::testing::Values(Case{"Itself", {'L', 'L'}, false},
                                           Case{"EditedWithItself", {'L', 'L'}, true},
                                           Case{"BetweenASmallOneTwice", {'S', 'L', 'S', 'L'}, false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvane::test
