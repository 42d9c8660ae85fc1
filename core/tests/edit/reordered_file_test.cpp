// A document whose pages were put in a new order is saved as a file other
// readers take as it is: qpdf --check finds nothing to warn about (the
// trailer's /Size is one more than its highest object number) and pdfinfo
// counts every page. A manual of pdfTeX's with a page tree of several
// levels loses objects on the way, which the /Size must follow; so does a
// file whose classic table names a cross-reference stream (/XRefStm), whose
// streams of objects are not written again.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "edit/edit_fixtures.h"
#include "fixtures/tool_run.h"

namespace folvane::test {
namespace {

// A manual from Debian's documentation, unpacked.
Bytes debian_manual(const std::string& packed) {
  const std::string out = scratch_path("handleiding.pdf");
  const ToolResult unpacked = run_tool("gunzip -c '" + packed + "' > '" + out + "'");
  EXPECT_EQ(unpacked.status, 0) << unpacked.output;
  return read_file(out);
}

std::vector<u32> reversed(u32 pages) {
  std::vector<u32> order;
  for (u32 i = pages; i > 0; --i) order.push_back(i - 1);
  return order;
}

TEST(ReorderedFile, QpdfFindsNothingToWarnAbout) {
  struct Case {
    const char* what;
    Bytes document;
    u32 pages;
  };
  const Case cases[] = {
      {"three pages of one level", coloured_pages_pdf({"1 0 0", "0 1 0", "0 0 1"}), 3},
      {"a pdfTeX manual with a nested page tree", debian_manual("/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz"), 29},
      {"a file with both a classic table and a cross-reference stream",
       read_file(std::string(FOLVANE_CORE_TESTS_DIR) + "/reproducers/reorder-hybrid-size.pdf"), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 doc = open_document(c.document);
    const std::vector<u32> order = reversed(c.pages);
    expect_ok(reorder(doc, List<u32>(order.begin(), order.end())));
    const std::string out = write_scratch("volgorde.pdf", saved(doc));
    const ToolResult check = run_tool("qpdf --check '" + out + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    const ToolResult info = run_tool("pdfinfo '" + out + "'");
    EXPECT_TRUE(std::regex_search(info.output, std::regex("Pages:\\s+" + std::to_string(c.pages) + "\n")))
        << info.output;
  }
}

}  // namespace
}  // namespace folvane::test
