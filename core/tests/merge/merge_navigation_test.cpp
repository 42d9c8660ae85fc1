// What a merge keeps of each document's navigation: on Ghostscript files
// with outlines, named destinations (one name used by both), internal links
// and page labels, the merged file holds both outlines in order, every
// destination and link pointing at the copy of its own document's page
// (read by qpdf --json), the labels of every page, and nothing a reader
// finds dangling. A document merged twice links each copy to itself; one
// without labels is numbered by where its pages stand; a protected one
// merges like any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

constexpr int kMerge = 29, kSaveBytes = 47;

std::string source_dir() { return std::string(FOLVANE_CORE_TESTS_DIR) + "/merge"; }

// The part written by Ghostscript from its pdfmark program.
std::string part(const std::string& name) {
  const std::string out = scratch_path(name + ".pdf");
  const ToolResult r = run_tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o '" + out + "' '" +
                                source_dir() + "/" + name + ".ps'");
  EXPECT_EQ(r.status, 0) << r.output;
  return out;
}

// The first part protected with a password (AES-256), opened with it.
u32 open_protected(const std::string& path) {
  const std::string locked = scratch_path("beveiligd.pdf");
  const ToolResult r = run_tool("qpdf --encrypt open eigenaar 256 -- '" + path + "' '" + locked + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  start_engine();
  return answer<bridge::PdfDocumentInfo>(call(kOpenBytes, read_file(locked), bridge::Opt<bridge::Str>{"open"}))
      .handle;
}

TEST(MergeNavigation, OutlinesDestinationsLabelsAndLinksPointAtTheCopies) {
  const std::string first = part("first_part"), second = part("second_part"), unlabelled = part("unlabelled_part");
  // The first document of the last merge is opened protected.
  const std::vector<std::vector<std::string>> merges = {
      {first, second}, {first, first}, {second, first, second}, {first, unlabelled, second}, {first, second}};
  for (std::size_t m = 0; m < merges.size(); ++m) {
    const std::vector<std::string>& parts = merges[m];
    List<u32> docs;
    std::string listed;
    for (const std::string& path : parts) {
      const bool is_protected = m + 1 == merges.size() && docs.empty();
      docs.push_back(is_protected ? open_protected(path) : open_pdf(read_file(path)));
      listed += " '" + path + "'";
    }
    const u32 merged = answer<bridge::PdfDocumentInfo>(call(kMerge, docs)).handle;
    const std::string out = write_scratch("samen.pdf", answer<Bytes>(call(kSaveBytes, merged)));

    const ToolResult check = run_tool("qpdf --check '" + out + "'");
    EXPECT_EQ(check.status, 0) << listed << "\n" << check.output;
    const ToolResult compared = run_tool("/usr/bin/python3 '" + source_dir() + "/merge_check.py' '" + out + "'" + listed);
    EXPECT_EQ(compared.status, 0) << compared.output;
    // pdftotext names every destination it cannot find on standard error.
    const ToolResult text = run_tool("pdftotext '" + out + "' /dev/null");
    EXPECT_EQ(text.output, "") << listed;
  }
}

}  // namespace
}  // namespace folvane::test
