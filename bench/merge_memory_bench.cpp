// Memory and time of merging a large document with itself through the
// core's boundary, as the application does it: open the file (id 34), merge
// [doc, doc] (id 29), save the merged document to a file (id 46). The
// document is made at run time (small A4 pages sharing one content stream;
// 50,000 and 200,000 pages unless page counts are given as arguments).
// Each run is this program started afresh, so that its peak memory
// (ru_maxrss) is its own; a second fresh process only opens the document,
// the floor the merge adds to. Goal: a peak under 1 GB at 200,000 pages.
// The merged file is checked with qpdf (page count, --check).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "harness/core_harness.h"
#include "merge/many_pages.h"

using namespace folvane;
using namespace folvane::test;
using bridge::Bytes;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr int kInit = 25, kMerge = 29, kOpenFile = 34, kSave = 46;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The process's peak resident memory so far, in MiB.
double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The process's resident memory now, in MiB.
double resident_mib() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The reply, waited for as long as it takes.
Reply call_ok(int id, const Bytes& args) {
  const auto reply = core().wait_reply(core().dispatch_async(id, args), std::chrono::hours(1));
  if (!reply) {
    std::fprintf(stderr, "id %d: no reply\n", id);
    std::exit(1);
  }
  const Reply& r = *reply;
  if (r.action != 0) {
    std::fprintf(stderr, "id %d failed: %s\n", id, r.text().c_str());
    std::exit(1);
  }
  return r;
}

// In the fresh process: open, and with an output path merge and save. Each
// step prints its time and the peak so far.
int child(const std::string& in, const std::string& out) {
  call_ok(kInit, CoreHarness::args(bridge::Opt<bridge::Str>{}));
  auto t = Clock::now();
  const bridge::u32 doc =
      call_ok(kOpenFile, CoreHarness::args(bridge::Str(in), bridge::Opt<bridge::Str>{})).value<bridge::PdfDocumentInfo>().handle;
  std::printf("  open   %7.2f s  peak %7.0f MiB  now %7.0f MiB\n", seconds_since(t), peak_mib(), resident_mib());
  if (out.empty()) return 0;
  t = Clock::now();
  const auto merged = call_ok(kMerge, CoreHarness::args(bridge::List<bridge::u32>{doc, doc})).value<bridge::PdfDocumentInfo>();
  std::printf("  merge  %7.2f s  peak %7.0f MiB  now %7.0f MiB  (%u pages)\n", seconds_since(t), peak_mib(),
              resident_mib(), merged.pageCount);
  t = Clock::now();
  call_ok(kSave, CoreHarness::args(merged.handle, bridge::Str(out)));
  std::printf("  save   %7.2f s  peak %7.0f MiB  now %7.0f MiB\n", seconds_since(t), peak_mib(), resident_mib());
  std::fflush(stdout);
  return 0;
}

struct Run {
  bool ok = false;
  double seconds = 0, peak_mib = 0;
};

Run run_child(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto started = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, seconds_since(started), usage.ru_maxrss / 1024.0};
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
