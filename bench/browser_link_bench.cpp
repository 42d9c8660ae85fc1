// The browser link host as a browser runs it: one process per request.
// Prints the median of 200 runs of a ping and of an "open" (with a stub
// desktop program that ends at once) against cat relaying the same framed
// bytes, which anchors the cost of starting a process. Goal: ratio <= 2.0.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <vector>

#include "host_process.h"

using namespace folvane::browser_link::testing;

namespace {

constexpr int kRuns = 200;

double millisecondsOf(const std::string& program, const std::string& input, const std::string& expected) {
  const auto start = std::chrono::steady_clock::now();
  const ProcessRun run = runProcess(program, input);
  const auto end = std::chrono::steady_clock::now();
  if (run.exitCode != 0 || run.output != expected) {
    std::fprintf(stderr, "%s: unexpected answer (exit %d)\n", program.c_str(), run.exitCode);
    std::exit(1);
  }
  // Desktop programs the host started and left are reaped here.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void compare(const char* name, const std::string& host, const std::string& request, const std::string& reply) {
  std::vector<double> hostTimes;
  std::vector<double> catTimes;
  for (int i = 0; i < kRuns; ++i) {
    hostTimes.push_back(millisecondsOf(host, request, reply));
    catTimes.push_back(millisecondsOf("/bin/cat", request, request));
  }
  const double hostMedian = median(hostTimes);
  const double catMedian = median(catTimes);
  std::printf("%-5s host median %.3f ms, cat median %.3f ms, ratio %.2f (goal <= 2.0)\n", name, hostMedian, catMedian,
              hostMedian / catMedian);
}

}  // namespace

int main() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  ScratchFolder folder;
  const std::string host = folder.copyProgram(builtHost(), "program/FolvaneBrowser");
  folder.copyProgram(builtStub(), "program/Folvane");
  const std::string document = folder.write("docs/brief.pdf", redPagePdf());

  std::printf("browser link host, %d runs each\n", kRuns);
  compare("ping", host, framed(R"({"type":"ping"})"), framed(R"({"ok":true,"version":"0.1.0"})"));
  compare("open", host, framed(R"({"path":")" + document + R"(","type":"open"})"), framed(R"({"ok":true})"));
  return 0;
}
