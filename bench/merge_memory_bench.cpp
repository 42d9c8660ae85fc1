// Memory and time of merging a large document with itself through the
// core's boundary, as the application does it: open the file (id 34), merge
// [doc, doc] (id 29), save the merged document to a file (id 46). The
// document is made at run time (small A4 pages sharing one content stream;
// 50,000 and 200,000 pages unless page counts are given as arguments).
// Each run is this program started afresh, so that its peak memory
// (ru_maxrss) is its own; a second fresh process only opens the document,
// the floor the merge adds to. Goal: a peak under 1 GB at 200,000 pages.
// The merged file is checked with qpdf (page count, --check).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "fresh_process.h"
#include "merge/many_pages.h"

using namespace folvane;
using namespace folvane::bench;
using namespace folvane::test;
using bridge::Bytes;
namespace fs = std::filesystem;

namespace {

constexpr int kInit = 25, kMerge = 29, kOpenFile = 34, kSave = 46;

// In the fresh process: open, and with an output path merge and save. Each
// step prints its time and the peak so far.
int child(const std::string& in, const std::string& out) {
  call_waiting(kInit, CoreHarness::args(bridge::Opt<bridge::Str>{}));
  auto t = Clock::now();
  const bridge::u32 doc =
      call_waiting(kOpenFile, CoreHarness::args(bridge::Str(in), bridge::Opt<bridge::Str>{})).value<bridge::PdfDocumentInfo>().handle;
  print_step("open", t);
  if (out.empty()) return 0;
  t = Clock::now();
  const auto merged = call_waiting(kMerge, CoreHarness::args(bridge::List<bridge::u32>{doc, doc})).value<bridge::PdfDocumentInfo>();
  print_step("merge", t);
  std::printf("  (%u pages)\n", merged.pageCount);
  t = Clock::now();
  call_waiting(kSave, CoreHarness::args(merged.handle, bridge::Str(out)));
  print_step("save", t);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") return child(argv[2], argc > 3 ? argv[3] : "");
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {50'000, 200'000};

  const fs::path dir = fs::temp_directory_path() / ("folvane-merge-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (int pages : counts) {
    const fs::path in = dir / "groot.pdf", out = dir / "samen.pdf";
    {
      const Bytes file = many_pages_file(pages);
      std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    }
    std::printf("%d pages, %.1f MB, merged with itself\n", pages, static_cast<double>(fs::file_size(in)) / 1e6);
    std::printf(" open only:\n");
    const Run open = run_child({argv[0], "--child", in.string()});
    std::printf(" open, merge, save:\n");
    const Run merge = run_child({argv[0], "--child", in.string(), out.string()});
    if (!open.ok || !merge.ok) {
      std::printf(" failed\n");
      continue;
    }
    const ToolResult npages = run_tool("qpdf --show-npages '" + out.string() + "'");
    const ToolResult check = run_tool("qpdf --check '" + out.string() + "' >/dev/null 2>&1 && echo clean");
    std::printf(" peak: open only %.0f MiB, open+merge+save %.0f MiB (goal < 1024), %.1f s in all; merged %.1f MB, "
                "qpdf: %d pages, %s\n\n",
                open.peak_mib, merge.peak_mib, merge.seconds, static_cast<double>(fs::file_size(out)) / 1e6,
                std::atoi(npages.output.c_str()), check.output.find("clean") != std::string::npos ? "clean" : "NOT clean");
    std::fflush(stdout);
  }
  fs::remove_all(dir);
  return 0;
}
